#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Text.h"
#include "game/ClientMessage.h"

namespace game {

// One button of the mail list: the client's initials, name and plight, and whether the job is done.
class CrimeMailBtn : public engine::Component {
public:
    engine::Ref<engine::GameObject> complete;    // shown when the message is completed
    engine::Ref<engine::GameObject> incomplete;  // shown when it is not
    ClientMessage clientMessage;                 // the message this button stands for
    engine::Ref<engine::Text> clientNameSmallTxt;  // the initials
    engine::Ref<engine::Text> clientNameTxt;
    engine::Ref<engine::Text> clientMajbooriTxt;
    std::int32_t id = 0;  // index of the level object and list entry this button opens

    // Fills the texts and the completed/open markers from clientMessage.
    void SetButtonName();
    // The click sound, then the message in the handler's detail view.
    void ShowMessage();
    // The first character of every blank-separated word, upper-cased ("ada  mae byrne" -> "AMB").
    // Only U+0020 separates words; a character is a whole UTF-8 sequence.
    static std::string GetFirstLetterOfEachWord(const std::string& input);

    static void Reflect(engine::TypeBuilder<CrimeMailBtn>& t) {
        t.Field("complete", &CrimeMailBtn::complete)
            .Field("incomplete", &CrimeMailBtn::incomplete)
            .Field("clientMessage", &CrimeMailBtn::clientMessage)
            .Field("clientNameSmallTxt", &CrimeMailBtn::clientNameSmallTxt)
            .Field("clientNameTxt", &CrimeMailBtn::clientNameTxt)
            .Field("clientMajbooriTxt", &CrimeMailBtn::clientMajbooriTxt)
            .Field("id", &CrimeMailBtn::id)
            .Op("SetButtonName", &CrimeMailBtn::SetButtonName)
            .Op("ShowMessage", &CrimeMailBtn::ShowMessage);
    }
};

}  // namespace game
