#include "game/ClientMessagesHandler.h"

#include <optional>
#include <string_view>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/ObjectCopy.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/storage/Settings.h"
#include "engine/storage/StoredList.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/CrimeMailBtn.h"

namespace game {

void ClientMessagesHandler::Save() { engine::StoredList::Save(StoredKey, clientMessages); }

void ClientMessagesHandler::OnValidate() {
    if (!save) return;
    save = false;
    Save();
}

void ClientMessagesHandler::Start() {
    LoadStoredList();
    SetUI();
}

void ClientMessagesHandler::LoadStoredList() {
    // Without a stored list the scene's messages stay and nothing is written.
    if (!engine::Settings::HasKey(StoredKey)) return;
    std::string why;
    std::optional<std::vector<ClientMessage>> stored = engine::StoredList::Load<ClientMessage>(StoredKey, &why);
    if (stored) {
        clientMessages = std::move(*stored);
        return;
    }
    // A stored text that is no list would leave this and every later run with an empty mail
    // screen, and the game could not be played on the profile again: the text is kept aside under
    // a key of its own, nothing of it is lost, and the scene's list stands.
    std::string aside = std::string(StoredKey) + AsideSuffix;
    for (int n = 2; engine::Settings::HasKey(aside); ++n) aside = std::string(StoredKey) + AsideSuffix + "." + std::to_string(n);
    const bool kept = engine::Settings::RenameKey(StoredKey, aside);
    engine::Log::Warning("ClientMessagesHandler on '" + GetGameObject().Name() + "': stored setting " + why +
                         (kept ? "; it is kept aside under '" + aside + "'" : "") + "; the scene's list of " +
                         std::to_string(clientMessages.size()) + " messages is used");
}

CrimeMailBtn* ClientMessagesHandler::AddButton(const engine::ObjectCopyPlan& prototype, std::size_t index, std::int32_t id) {
    engine::GameObject* copy = engine::Resources::Instantiate(prototype, contentTransform.Get());
    if (!copy) return nullptr;  // Instantiate has said why
    auto* button = copy->GetComponent<CrimeMailBtn>();
    button->id = id;
    button->clientMessage = clientMessages[index];
    button->SetButtonName();
    return button;
}

void ClientMessagesHandler::SetUI() {
    if (!contentTransform) {
        engine::Log::Warning("ClientMessagesHandler on '" + GetGameObject().Name() +
                             "': contentTransform is not set; no mail buttons are made");
        return;
    }
    // A button opens the level of the first message with its client's name.
    std::vector<std::int32_t> idOf(clientMessages.size());
    {
        std::unordered_map<std::string_view, std::int32_t> firstIndexOf;
        firstIndexOf.reserve(clientMessages.size());
        for (std::size_t i = 0; i < clientMessages.size(); ++i)
            idOf[i] = firstIndexOf.emplace(clientMessages[i].clientName, static_cast<std::int32_t>(i)).first->second;
    }
    if (!clientMessages.empty()) {
        // The template is read and built once; every button is a copy of that one.
        std::string error;
        std::unique_ptr<engine::GameObject> prototype = engine::SceneLoader::BuildTemplate(crimeMailBtnTemplate, error);
        if (!prototype) {
            engine::Log::Error("Could not create '" + crimeMailBtnTemplate + "': " + error);
        } else if (!prototype->GetComponent<CrimeMailBtn>()) {
            engine::Log::Error("ClientMessagesHandler on '" + GetGameObject().Name() + "': template '" +
                               crimeMailBtnTemplate + "' has no CrimeMailBtn on its root; no mail buttons are made");
        } else if (const engine::ObjectCopyPlan plan(*prototype); !plan.Ok()) {
            // Every copy would fail the same way: it is told once.
            engine::Log::Error("Could not copy '" + prototype->Name() + "': " + plan.Error());
        } else {
            // The list is arranged once, after the last button, not once per button.
            engine::VerticalLayoutGroup::Batch batch(contentTransform->GetGameObject());
            for (bool completed : {false, true})
                for (std::size_t i = 0; i < clientMessages.size(); ++i)
                    if (clientMessages[i].isCompleted == completed) AddButton(plan, i, idOf[i]);
        }
    }
    if (contentTransform->ChildCount() == 0) return;
    if (auto* first = contentTransform->GetChild(0)->GetGameObject().GetComponent<CrimeMailBtn>()) first->ShowMessage();
}

void ClientMessagesHandler::ShowMarker(const std::vector<engine::Ref<engine::GameObject>>& markers, int value,
                                       const char* what) {
    for (const auto& marker : markers)
        if (marker) marker->SetActive(false);
    if (value >= 0 && static_cast<std::size_t>(value) < markers.size()) {
        if (markers[static_cast<std::size_t>(value)]) markers[static_cast<std::size_t>(value)]->SetActive(true);
        return;
    }
    engine::Log::Warning("ClientMessagesHandler on '" + GetGameObject().Name() + "': " + what + " " +
                         std::to_string(value) + " has no marker (" + std::to_string(markers.size()) +
                         " markers); none is shown");
}

void ClientMessagesHandler::ShowUI(CrimeMailBtn* crimeMailBtn) {
    if (!crimeMailBtn) return;
    const ClientMessage& m = crimeMailBtn->clientMessage;
    if (mainMessage) mainMessage->text = m.clientMessage;
    if (bodyCount) bodyCount->text = std::to_string(m.bodyCount) + " x";
    if (missionPayment) missionPayment->text = std::to_string(m.missionPayment) + "$";
    ShowMarker(bloodLevel, static_cast<int>(m.bloodLevel), "bloodLevel");
    ShowMarker(locationSize, static_cast<int>(m.locationSize), "locationSize");
    if (!OKBtn) return;
    OKBtn->onClick.RemoveAllListeners();
    const std::int32_t id = crimeMailBtn->id;
    engine::Ref<ClientMessagesHandler> self(this);
    OKBtn->onClick.AddListener([self, id] {
        ClientMessagesHandler* handler = self.Get();
        if (!handler) return;
        if (id < 0 || static_cast<std::size_t>(id) >= handler->levels.size() || !handler->levels[static_cast<std::size_t>(id)]) {
            engine::Log::Error("ClientMessagesHandler on '" + handler->GetGameObject().Name() + "': no level object " +
                               std::to_string(id) + " (" + std::to_string(handler->levels.size()) +
                               " levels); the mail screen stays");
            return;
        }
        handler->levels[static_cast<std::size_t>(id)]->SetActive(true);
        handler->GetGameObject().SetActive(false);
    });
}

}  // namespace game
