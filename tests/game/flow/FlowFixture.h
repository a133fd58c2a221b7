#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "kit/AdController.h"
#include "kit/CorvelindAnalysisManager.h"
#include "tests/common/SceneFixture.h"
#include "tests/common/TempFolder.h"

namespace flowtest {

using Json = nlohmann::ordered_json;

// Writes every call the game makes into the kit to one list, in order: "ShowAd(INTERSTITIAL)",
// "HideBannerAd(NATIVE)", "ShowBannerAd", "showNativeBannerAd", "CheckMyInternet",
// "ShowAppOpenAdAtFirstTimeIfAvailable".
class RecordingAdController : public kit::AdController {
public:
    std::vector<std::string>* calls = nullptr;

    void ShowAd(AdType type) override;
    void ShowBannerAd() override { Note("ShowBannerAd"); }
    void HideBannerAd(BannerAdTypes type) override;
    void showNativeBannerAd() override { Note("showNativeBannerAd"); }
    void CheckMyInternet() override { Note("CheckMyInternet"); }
    void ShowAppOpenAdAtFirstTimeIfAvailable() override { Note("ShowAppOpenAdAtFirstTimeIfAvailable"); }

private:
    void Note(const std::string& call) {
        if (calls) calls->push_back(call);
    }
};

// Writes each event as "event:<name>" to the same list.
class RecordingAnalytics : public kit::CorvelindAnalysisManager {
public:
    std::vector<std::string>* calls = nullptr;
    void CustomEvent(const std::string& text) override {
        if (calls) calls->push_back("event:" + text);
    }
};

// A fresh runtime with the kit's and the game's types, an empty store, no remote values, no ad
// controller, and scenes of the test's own in the build list. Presses go through engine input.
class FlowFixture : public testing_support::SceneFixture {
protected:
    FlowFixture();
    ~FlowFixture() override;

    // Makes these scenes the build list, in this order (index = position).
    void Build(const std::vector<std::pair<std::string, Json>>& scenes);
    // Loads a scene of the build list by name and runs the frame that activates it.
    void Open(const std::string& name);
    std::string ActiveScene();
    // Runs frames until done() holds or `seconds` of real time have passed; returns done().
    bool RunUntil(const std::function<bool()>& done, double seconds);

    // A live ad controller kept across scene loads, with an analytics manager unless asked not to.
    RecordingAdController& AddAdController(bool withAnalytics = true);
    // A recording controller the game has no handle on, as when none is live: its object is
    // kept switched off, so it never registers itself (`AdController::instance` stays empty) and
    // runs none of the kit's own moments, while any call that still reaches it lands in `calls`.
    // A kit call made without the liveness test ends here or on the empty handle.
    RecordingAdController& AddUnreachableAdController();
    // Makes these the active remote values (fetched from a file and activated).
    void SetRemoteSwitches(const std::map<std::string, bool>& switches);

    bool Active(const std::string& name);
    int CountNamed(const std::string& name);
    // A touch that begins and ends at a screen point, or at the centre of an object's rectangle.
    void TapAt(glm::vec2 point);
    void Tap(const std::string& name);
    // A touch at `share` (0..1) along a horizontal slider.
    void TapSlider(const std::string& name, float share);
    int Count(const std::string& call) const;

    std::vector<std::string> calls;  // what reached the kit, in order
    test::TempFolder folder;

private:
    std::vector<std::filesystem::path> savedRoots;
};

// "Splash": the loading overlay (canvas group, fill image "LoadingFill", percentage text
// "LoadingProgress") and the sound manager.
Json OverlayScene(float addition, float wait);
// A scene with one object named `marker`.
Json PlainScene(const std::string& marker);
// "MainMenu": coins texts "Coins0" and "Coins1", settings popup "Settings" with button
// "CloseSettings" and link buttons "Rate" (a store link) and "Sneaky" (a file link), buttons
// "Play", "OpenSettings" and "Reward", sliders "Music" and "Sound" (0.5 in the file), and the
// sound manager.
Json MenuScene();
// The level's HUD from its template, and the sound manager.
Json HudScene();

}  // namespace flowtest
