/*
 * Wires a demo screen's buttons to its actions and copies the screen's state to and from
 * ICloudPrefs. The level and the purchase live in members, while the name and the volume are read
 * from their widgets at the moment of saving. saveViaJson picks the format for both Save and Load,
 * and the two formats use different keys, so a save made in one is not seen by a load in the
 * other.
 */
#include "kit/UIBindings.h"

#include "engine/core/Log.h"
#include "kit/ICloudPrefs.h"

namespace kit {
namespace {

void Usable(const engine::Ref<engine::Button>& button, bool on) {
    if (engine::Button* b = button.Get()) b->SetInteractable(on);
}

// Binds a button to one step of the screen; the step is skipped once the screen is gone.
void OnClick(const engine::Ref<engine::Button>& button, const char* name, UIBindings& screen, void (*step)(UIBindings&)) {
    // A missing button is logged and left unbound, and Start goes on to bind the others.
    engine::Button* b = button.Get();
    if (!b) {
        engine::Log::Error(std::string("UIBindings: ") + name + " is not set");
        return;
    }
    b->onClick.AddListener([self = engine::Ref<UIBindings>(&screen), step] {
        if (UIBindings* s = self.Get()) step(*s);
    });
}

}  // namespace

void UIBindings::Start() {
    // These lambdas capture nothing, which is what lets them convert to the plain function pointer
    // OnClick takes.
    OnClick(buy500CoinsButton, "buy500CoinsButton", *this, [](UIBindings& s) { s.Buy(); });
    OnClick(lvl1Button, "lvl1Button", *this, [](UIBindings& s) { s.Level(1); });
    OnClick(lvl2Button, "lvl2Button", *this, [](UIBindings& s) { s.Level(2); });
    OnClick(lvl3Button, "lvl3Button", *this, [](UIBindings& s) { s.Level(3); });
    OnClick(iCloudLoadButton, "iCloudLoadButton", *this, [](UIBindings& s) { s.Load(); });
    OnClick(iCloudSaveButton, "iCloudSaveButton", *this, [](UIBindings& s) { s.Save(); });
}

void UIBindings::Level(int n) {
    // The chosen level's button is disabled and the other two enabled: Level(2) leaves 1 and 3
    // usable. A number outside 1..3 would enable all three, so the loading code checks the range
    // first.
    levelPressed = n;
    Usable(lvl1Button, n != 1);
    Usable(lvl2Button, n != 2);
    Usable(lvl3Button, n != 3);
}

void UIBindings::Buy() {
    isPurchased500Coins = true;
    Usable(buy500CoinsButton, false);
}

std::string UIBindings::Name() const {
    const engine::InputField* field = nameField.Get();
    return field ? field->GetText() : std::string();
}

float UIBindings::Volume() const {
    const engine::Slider* slider = volumeSlider.Get();
    return slider ? slider->Value() : 0.0f;
}

void UIBindings::Save() {
    if (saveViaJson) {
        // The values are matched to UserData's members by position, so the order here must follow
        // the declaration order in the struct.
        const UserData data{Name(), isPurchased500Coins, levelPressed, Volume()};
        ICloudPrefs::SetString(ICLOUD_KEY, engine::JsonRecord::ToJson(data));
        return;
    }
    ICloudPrefs::SetString(NameKey, Name());
    ICloudPrefs::SetInt(LevelKey, levelPressed);
    ICloudPrefs::SetFloat(VolumeKey, Volume(), true);
}

void UIBindings::Load() {
    if (saveViaJson) {
        LoadFromJson();
        return;
    }
    // This format holds no purchase, so loading it leaves the purchase flag and its button as they
    // are.
    if (engine::InputField* field = nameField.Get()) field->SetText(ICloudPrefs::GetString(NameKey));
    const int level = ICloudPrefs::GetInt(LevelKey);
    // A stored level such as 0 or 7 is ignored and the present choice stays.
    if (level >= 1 && level <= 3) Level(level);
    if (engine::Slider* slider = volumeSlider.Get()) slider->SetValue(ICloudPrefs::GetFloat(VolumeKey));
}

void UIBindings::LoadFromJson() {
    const std::string text = ICloudPrefs::GetString(ICLOUD_KEY);
    if (text.empty()) {
        engine::Log::Info("Nothing Saved with this Key");
        return;
    }
    UserData data;
    std::string error;
    // Parsing fills a local record, so a failure returns before any widget or member has been
    // changed.
    if (!engine::JsonRecord::FromJson(text, data, &error)) {
        engine::Log::Warning("Data Failed to Load");
        engine::Log::Warning(std::string("UIBindings: the record under ") + ICLOUD_KEY + " is not a saved record: " + error);
        return;
    }
    engine::Log::Info("Data Loaded");
    if (engine::InputField* field = nameField.Get()) field->SetText(data.name);
    // The purchase comes back as it was saved: a record of no purchase leaves the button usable.
    isPurchased500Coins = data.isPurchased_500Coins;
    Usable(buy500CoinsButton, !isPurchased500Coins);
    if (data.LevelPlayed >= 1 && data.LevelPlayed <= 3) Level(data.LevelPlayed);
    if (engine::Slider* slider = volumeSlider.Get()) slider->SetValue(data.volume);
}

}  // namespace kit
