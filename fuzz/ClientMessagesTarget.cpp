// The stored "ClientMessages" text as a damaged or edited store may hold it: the mail screen's
// start reads it or keeps it aside, and a list it reads writes back and reads again the same.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/storage/Settings.h"
#include "engine/storage/StoredList.h"
#include "fuzz/GameRuntime.h"
#include "game/ClientMessagesHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Runtime& runtime = GameRuntime();
    using Handler = game::ClientMessagesHandler;
    engine::Settings::DeleteAll();
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::Settings::SetString(Handler::StoredKey, text);

    std::string why;
    // The one-pass reader never takes a text the document parser refuses, and reads the same list.
    std::vector<game::ClientMessage> quick;
    if (engine::detail::ReadStoredListQuickly(text, engine::TypeOf<game::ClientMessage>(), &quick, [](void* l) -> void* {
            return &static_cast<std::vector<game::ClientMessage>*>(l)->emplace_back();
        })) {
        auto careful = engine::StoredList::FromTextCarefully<game::ClientMessage>(Handler::StoredKey, text, &why);
        using Doc = engine::StoredListDoc<game::ClientMessage>;
        if (!careful || engine::JsonRecord::ToJson(Doc{quick}) != engine::JsonRecord::ToJson(Doc{*careful})) __builtin_trap();
    }
    auto list = engine::StoredList::Load<game::ClientMessage>(Handler::StoredKey, &why);
    if (list) {
        engine::StoredList::Save(Handler::StoredKey, *list);
        const std::string once = engine::Settings::GetString(Handler::StoredKey);
        auto again = engine::StoredList::Load<game::ClientMessage>(Handler::StoredKey, &why);
        if (!again) __builtin_trap();
        engine::StoredList::Save(Handler::StoredKey, *again);
        if (engine::Settings::GetString(Handler::StoredKey) != once) __builtin_trap();
        engine::Settings::SetString(Handler::StoredKey, text);
    } else if (why.empty()) {
        __builtin_trap();  // a refusal always says why
    }

    // The mail screen's own start on that text (no list parent: it makes no buttons).
    engine::GameObject* screen = engine::GameObject::Create("MailScreen");
    auto* handler = screen->AddComponent<Handler>();
    handler->Start();
    engine::Destroy(screen);
    runtime.Frame();
    return 0;
}
