#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"

namespace kit {

// The native-feature plugin's demo screen: a name, a pretend purchase, a level choice and a
// volume, saved to and loaded from the key-value facade (ICloudPrefs) either as one JSON record
// under ICLOUD_KEY or as three values of their own.
class UIBindings : public engine::Component {
public:
    static constexpr const char* ICLOUD_KEY = "myAppKey";
    static constexpr const char* NameKey = "USER_NAME";
    static constexpr const char* LevelKey = "LEVEL_PLAYED";
    static constexpr const char* VolumeKey = "VOLUME";

    // The saved record; its members are named as the JSON text names them.
    struct UserData {
        std::string name;
        bool isPurchased_500Coins = false;
        int LevelPlayed = 0;
        float volume = 0;

        static void Reflect(engine::TypeBuilder<UserData>& t) {
            t.Field("name", &UserData::name)
                .Field("isPurchased_500Coins", &UserData::isPurchased_500Coins)
                .Field("LevelPlayed", &UserData::LevelPlayed)
                .Field("volume", &UserData::volume);
        }
    };

    bool saveViaJson = false;  // editor
    engine::Ref<engine::Button> iCloudLoadButton;
    engine::Ref<engine::Button> iCloudSaveButton;
    engine::Ref<engine::InputField> nameField;
    engine::Ref<engine::Button> buy500CoinsButton;
    engine::Ref<engine::Button> lvl1Button;
    engine::Ref<engine::Button> lvl2Button;
    engine::Ref<engine::Button> lvl3Button;
    engine::Ref<engine::Slider> volumeSlider;
    bool isPurchased500Coins = false;
    int levelPressed = 1;  // 1..3

    void Start() override;

    static void Reflect(engine::TypeBuilder<UIBindings>& t) {
        t.Field("saveViaJson", &UIBindings::saveViaJson)
            .Field("iCloudLoadButton", &UIBindings::iCloudLoadButton)
            .Field("iCloudSaveButton", &UIBindings::iCloudSaveButton)
            .Field("nameField", &UIBindings::nameField)
            .Field("buy500CoinsButton", &UIBindings::buy500CoinsButton)
            .Field("lvl1Button", &UIBindings::lvl1Button)
            .Field("lvl2Button", &UIBindings::lvl2Button)
            .Field("lvl3Button", &UIBindings::lvl3Button)
            .Field("volumeSlider", &UIBindings::volumeSlider);
    }

private:
    void Level(int n);
    void Buy();
    void Save();
    void Load();
    void LoadFromJson();
    std::string Name() const;
    float Volume() const;
};

}  // namespace kit
