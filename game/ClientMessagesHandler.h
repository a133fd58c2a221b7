#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ClientMessage.h"
#include "game/CrimeMailBtn.h"
#include "game/Singleton.h"

namespace engine {
class ObjectCopyPlan;
}

namespace game {

// The mail screen of the gameplay scene: one button per client message (open jobs first, then
// completed ones), a detail view of the chosen message, and OK, which switches that message's
// level on and hides the screen. Home of the list stored under "ClientMessages".
class ClientMessagesHandler : public Singleton<ClientMessagesHandler> {
public:
    static constexpr const char* StoredKey = "ClientMessages";
    // A stored text that is no list is moved to StoredKey + AsideSuffix (then ".2", ".3", ...).
    static constexpr const char* AsideSuffix = ".unreadable";

    std::vector<ClientMessage> clientMessages;           // in order; a readable stored list replaces it at start
    std::string crimeMailBtnTemplate = "CrimeMailBtn";   // template (by name) copied once per message
    engine::Ref<engine::Transform> contentTransform;     // parent of the mail buttons
    std::vector<engine::Ref<engine::GameObject>> bloodLevel;    // one marker per Size value, index = value
    std::vector<engine::Ref<engine::GameObject>> locationSize;  // one marker per Size value, index = value
    engine::Ref<engine::Text> missionPayment;  // "<payment>$"
    engine::Ref<engine::Text> bodyCount;       // "<count> x"
    engine::Ref<engine::Text> mainMessage;
    engine::Ref<engine::Button> OKBtn;
    std::vector<engine::Ref<engine::GameObject>> levels;  // level object i belongs to message i
    bool save = false;                                    // editor request: store the list now

    // Stores clientMessages as {"list":[...]} under StoredKey.
    void Save();
    // Builds the mail list under contentTransform and shows the first button's message.
    void SetUI();
    // Shows the button's message in the detail view and points OK at its level.
    void ShowUI(CrimeMailBtn* crimeMailBtn);
    // Carries out the editor request, if any.
    void OnValidate();

    // Reads the stored list when the key exists, then builds the mail list.
    void Start() override;

    static void Reflect(engine::TypeBuilder<ClientMessagesHandler>& t) {
        t.Field("clientMessages", &ClientMessagesHandler::clientMessages)
            .Field("crimeMailBtnTemplate", &ClientMessagesHandler::crimeMailBtnTemplate)
            .Field("contentTransform", &ClientMessagesHandler::contentTransform)
            .Field("bloodLevel", &ClientMessagesHandler::bloodLevel)
            .Field("locationSize", &ClientMessagesHandler::locationSize)
            .Field("missionPayment", &ClientMessagesHandler::missionPayment)
            .Field("bodyCount", &ClientMessagesHandler::bodyCount)
            .Field("mainMessage", &ClientMessagesHandler::mainMessage)
            .Field("OKBtn", &ClientMessagesHandler::OKBtn)
            .Field("levels", &ClientMessagesHandler::levels)
            .Field("save", &ClientMessagesHandler::save)
            .Op("Save", &ClientMessagesHandler::Save)
            .Op("SetUI", &ClientMessagesHandler::SetUI)
            .Op("ShowUI", &ClientMessagesHandler::ShowUI);
    }

private:
    void LoadStoredList();
    // One mail button for the message at `index`, opening level `id`: a copy of the built
    // template made from its plan; null (logged) when it cannot be copied.
    CrimeMailBtn* AddButton(const engine::ObjectCopyPlan& prototype, std::size_t index, std::int32_t id);
    void ShowMarker(const std::vector<engine::Ref<engine::GameObject>>& markers, int value, const char* what);
};

}  // namespace game
