/*
 * Checks a platform plugin facade, a key-value facade and a demo screen by what they return, write
 * to the log and leave in the settings. One table of calls runs first without and then with a
 * platform that has the features, so both tests compare the same calls with different expected
 * texts. The demo tests load a scene, wait a frame for its buttons to be bound, then press those
 * buttons by name. Closing and reopening the settings on the same database stands in for a
 * restart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/services/platform/InertNativeFeaturePlugin.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "kit/AppTrackingTransparencyExample.h"
#include "kit/ICloudPrefs.h"
#include "kit/KitServices.h"
#include "kit/UIBindings.h"
#include "kit/iOSPlugin.h"
#include "kit/iOSPluginCallBacks.h"
#include "tests/kit/AnalyticsTestSupport.h"
#include "tests/kit/KitFixture.h"

namespace {

using kit::ICloudPrefs;
using kit::iOSPlugin;
using kit::UIBindings;

// Every plugin call, with its answer written as text.
struct PluginCall {
    const char* name;
    std::function<std::string()> call;
};
// The order is a contract: both tests match their expected texts to these entries by index. A new
// call needs a text at the same position in both lists. Calls that return nothing give an empty
// string.
std::vector<PluginCall> EveryPluginCall() {
    // The lambdas below capture this helper by value because they are stored and run after the
    // function has returned.
    const auto b = [](bool v) { return std::string(v ? "true" : "false"); };
    return {
        {"ShowAlert", [] { iOSPlugin::ShowAlert("Title", "Message"); return std::string(); }},
        {"ShowAlertConfirmation", [] { iOSPlugin::ShowAlertConfirmation("Title", "Message"); return std::string(); }},
        {"ShareMessage", [] { iOSPlugin::ShareMessage("Title", "https://example.com"); return std::string(); }},
        {"GetBatteryStatus", [] { return std::to_string(static_cast<int>(iOSPlugin::GetBatteryStatus())); }},
        {"GetBatteryLevel", [] { return std::to_string(iOSPlugin::GetBatteryLevel()); }},
        {"iCloudGetValue", [] { return iOSPlugin::iCloudGetValue("k"); }},
        {"iCloudSaveValue", [b] { return b(iOSPlugin::iCloudSaveValue("k", "v")); }},
        {"iCloudGetIntValue", [] { return std::to_string(iOSPlugin::iCloudGetIntValue("k")); }},
        {"iCloudSaveIntValue", [b] { return b(iOSPlugin::iCloudSaveIntValue("k", 7)); }},
        {"iCloudGetBoolValue", [b] { return b(iOSPlugin::iCloudGetBoolValue("k")); }},
        {"iCloudSaveBoolValue", [b] { return b(iOSPlugin::iCloudSaveBoolValue("k", true)); }},
    };
}

// A platform that has the native features: it answers with fixed values.
class NativePlatform : public engine::InertNativeFeaturePlugin {
public:
    bool IsSupported() const override { return true; }
    engine::NativeBatteryState GetBatteryStatus() override { return engine::NativeBatteryState::Charging; }
    float GetBatteryLevel() override { return 0.5f; }
    std::string ICloudGetValue(std::string_view) override { return "cloud"; }
    bool ICloudSaveValue(std::string_view, std::string_view) override { return true; }
    int ICloudGetIntValue(std::string_view) override { return 42; }
    bool ICloudSaveIntValue(std::string_view, int) override { return true; }
    bool ICloudGetBoolValue(std::string_view) override { return true; }
    bool ICloudSaveBoolValue(std::string_view, bool) override { return true; }
};

class PluginGlueTest : public kittest::KitFixture {
protected:
    int NotSupportedLines() const { return log->Count(iOSPlugin::NOT_SUPPORTED); }
};

TEST_F(PluginGlueTest, OnThisPlatformEveryCallWritesOneNotSupportedErrorAndGivesTheEmptyAnswer) {
    const std::vector<std::string> empty = {"", "", "", "0", "0.000000", "", "false", "0", "false", "false", "false"};
    const auto calls = EveryPluginCall();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(calls[i].name);
        // The log keeps growing through the loop, so each call is judged by how much it adds, not
        // by the total.
        const int before = NotSupportedLines();
        EXPECT_EQ(calls[i].call(), empty[i]);
        EXPECT_EQ(NotSupportedLines(), before + 1);
    }
    for (const auto& line : log->Lines()) {
        if (line.text == iOSPlugin::NOT_SUPPORTED) {
            EXPECT_EQ(line.level, engine::LogLevel::Error);
        }
    }
    // Each of the 11 calls was seen to add one line, so 11 lines in total leave no room for
    // others. This also needs the log to be empty when the test starts.
    EXPECT_EQ(log->Lines().size(), calls.size()) << "nothing else is written";
}

TEST_F(PluginGlueTest, APlatformWithTheFeaturesIsAskedAndAnswersWithoutAnError) {
    NativePlatform native;
    // The calls reach this local object through a pointer, so they must run while it is in scope.
    kit::KitServices::Use({.nativeFeatures = &native});
    // Charging reads as "2" because the table casts the enum to int, and 0.5 as "0.500000" because
    // std::to_string writes six decimals.
    const std::vector<std::string> answers = {"", "", "", "2", "0.500000", "cloud", "true", "42", "true", "true", "true"};
    const auto calls = EveryPluginCall();
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].call(), answers[i]) << calls[i].name;
    EXPECT_EQ(NotSupportedLines(), 0);
    // ShareMessage returns nothing, so its empty text can't show that the platform was reached;
    // the recorded call does.
    EXPECT_EQ(native.Calls().Count("ShareMessage"), 1);
}

TEST_F(PluginGlueTest, TheKeyValueFacadeKeepsEveryKindInTheStoredSettings) {
    EXPECT_EQ(ICloudPrefs::GetString("absent"), "");
    EXPECT_EQ(ICloudPrefs::GetInt("absent"), 0);
    EXPECT_EQ(ICloudPrefs::GetFloat("absent"), 0.0f);
    ICloudPrefs::SetString("USER_NAME", "Ada");
    ICloudPrefs::SetInt("LEVEL_PLAYED", 3);
    ICloudPrefs::SetFloat("VOLUME", 0.25f, true);
    // Closing and reopening the file makes the reads below depend on what was stored. 0.25 has an
    // exact binary form, so plain equality is enough for the volume.
    engine::Settings::Close();
    engine::Settings::Open(folder / "settings.db");  // the next run
    EXPECT_EQ(ICloudPrefs::GetString("USER_NAME"), "Ada");
    EXPECT_EQ(ICloudPrefs::GetInt("LEVEL_PLAYED"), 3);
    EXPECT_EQ(ICloudPrefs::GetFloat("VOLUME"), 0.25f);
    EXPECT_EQ(NotSupportedLines(), 0) << "the facade does not go through the plugin";
}

TEST_F(PluginGlueTest, TrackingAnswersGoToTheEngineAnalyticsUnderTheVersion) {
    LoadSceneText(R"({"objects": [{"name": "Tracking", "components": [{"type": "AppTrackingTransparencyExample"}]}]})");
    Get<kit::AppTrackingTransparencyExample>("Tracking")->appTracking(true);
    EXPECT_EQ(kittest::Texts(kittest::Events(engineAnalytics->File())), std::vector<std::string>{"AppTracking:1.0=true"});
}

// The shipped demo screen, pressed as its buttons would be.
class DemoScreenTest : public PluginGlueTest {
protected:
    // Loads a fresh copy of the scene and finds its screen again, so it can be called repeatedly
    // in one test. It returns void because the ASSERT macros need that; a failed one leaves only
    // this function, not the calling test.
    void Open(bool saveViaJson) {
        const auto file = engine::Resources::Find("scenes/iOSPluginDemo.json");
        ASSERT_TRUE(file.has_value());
        LoadSceneText(engine::Resources::ReadFile(*file).value_or(""), "iOSPluginDemo");
        ASSERT_FALSE(log->ContainsPart("Refused"));
        screen = engine::FindObjectOfType<UIBindings>();
        ASSERT_NE(screen, nullptr);
        screen->saveViaJson = saveViaJson;
        Frames(1);  // its Start binds the buttons
    }
    // Runs the handlers directly without looking at interactable, so tests check that flag
    // separately through Usable.
    void Press(const std::string& button) { Get<engine::Button>(button)->onClick.Invoke(); }
    bool Usable(const std::string& button) { return Get<engine::Button>(button)->interactable; }
    std::string Name() { return Get<engine::InputField>("NameField")->GetText(); }
    float Volume() { return Get<engine::Slider>("VolumeSlider")->Value(); }
    std::vector<bool> Levels() { return {Usable("Level1Button"), Usable("Level2Button"), Usable("Level3Button")}; }
    // A name, level 2, the volume at 0.3, the coins bought or not, then Save.
    void FillAndSave(bool buy) {
        Get<engine::InputField>("NameField")->SetText("Ada");
        Press("Level2Button");
        Get<engine::Slider>("VolumeSlider")->SetValue(0.3f);
        if (buy) Press("Buy500CoinsButton");
        Press("SaveButton");
    }
    // Null until Open has found the component in the loaded scene.
    UIBindings* screen = nullptr;
};

TEST_F(DemoScreenTest, ALevelOrThePurchaseMakesItsOwnButtonUnusable) {
    Open(false);
    Press("Level3Button");
    EXPECT_EQ(screen->levelPressed, 3);
    EXPECT_EQ(Levels(), (std::vector<bool>{true, true, false}));
    // Choosing level 1 must also free level 3, so one level button at a time is unusable.
    Press("Level1Button");
    EXPECT_EQ(Levels(), (std::vector<bool>{false, true, true}));
    Press("Buy500CoinsButton");
    EXPECT_TRUE(screen->isPurchased500Coins);
    EXPECT_FALSE(Usable("Buy500CoinsButton"));
}

TEST_F(DemoScreenTest, WhatIsSavedComesBackInTheNextRunEitherWay) {
    struct Case {
        bool saveViaJson, bought;
    };
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "json " << c.saveViaJson << ", bought " << c.bought);
        // Removes what the previous case saved, so a load can't succeed on old values.
        engine::Settings::DeleteAll();
        Open(c.saveViaJson);
        FillAndSave(c.bought);
        engine::Settings::Close();
        engine::Settings::Open(folder / "settings.db");
        Open(c.saveViaJson);
        // The new scene starts with a blank name, so the "Ada" seen after the load must come from
        // storage.
        ASSERT_EQ(Name(), "");
        Press("LoadButton");
        EXPECT_EQ(Name(), "Ada");
        EXPECT_EQ(screen->levelPressed, 2);
        EXPECT_EQ(Levels(), (std::vector<bool>{true, false, true}));
        EXPECT_FLOAT_EQ(Volume(), 0.3f);
        if (c.saveViaJson) {
            EXPECT_EQ(log->Count("Data Loaded"), 1);
            // Without this the second JSON case would count two "Data Loaded" lines instead of
            // one.
            log->Clear();
            // The purchase comes back as it was saved.
            EXPECT_EQ(screen->isPurchased500Coins, c.bought);
            EXPECT_EQ(Usable("Buy500CoinsButton"), !c.bought);
        }
    }
    EXPECT_EQ(NotSupportedLines(), 0);
}

TEST_F(DemoScreenTest, AJsonLoadWithNothingOrNoRecordSavedChangesNothing) {
    struct Case {
        const char* stored;  // nullptr: nothing
        const char* line;
    };
    // In order: no value, text that doesn't parse, valid JSON that is an array and not an object,
    // and an object whose level is a string and not a number.
    for (const Case& c : {Case{nullptr, "Nothing Saved with this Key"}, Case{"{not json", "Data Failed to Load"},
                          Case{"[1, 2]", "Data Failed to Load"}, Case{R"({"LevelPlayed": "two"})", "Data Failed to Load"}}) {
        SCOPED_TRACE(c.line);
        engine::Settings::DeleteAll();
        if (c.stored) engine::Settings::SetString(UIBindings::ICLOUD_KEY, c.stored);
        Open(true);
        Get<engine::InputField>("NameField")->SetText("Kept");
        // Drops the lines written while opening, so the counts below cover the load alone.
        log->Clear();
        Press("LoadButton");
        EXPECT_EQ(log->Count(c.line), 1);
        EXPECT_EQ(log->Count("Data Loaded"), 0);
        EXPECT_EQ(Name(), "Kept");
        // No level was pressed here, so 1 is the value the screen had before the load.
        EXPECT_EQ(screen->levelPressed, 1);
        EXPECT_TRUE(Usable("Buy500CoinsButton"));
    }
}

TEST_F(DemoScreenTest, TheCallbacksTurnTheSquareUpOrDownAndTheAlertIsNotSupported) {
    Open(false);
    engine::Transform& square = Obj("Rotator")->GetTransform();
    // Open has already run a frame, so turns are measured from this rotation and not from zero.
    const glm::quat start = square.Rotation();
    const auto turnedAboutX = [&] {
        const glm::quat delta = square.Rotation() * glm::inverse(start);
        // A turn by an angle a about x has x = sin(a/2) and w = cos(a/2), so twice the arctangent
        // gives a back.
        const float angle = glm::degrees(2.0f * std::atan2(delta.x, delta.w));
        // A quaternion and its negative are the same rotation, so a turn of 50 degrees may read as
        // -310. The remainder brings both to 50, within -180 to 180.
        return std::remainder(angle, 360.0f);
    };
    Frames(30);  // half a second at 100 degrees a second
    EXPECT_NEAR(turnedAboutX(), 50, 2);
    Press("RotateDownButton");
    // The same time in the other direction takes off the 50 degrees; the 15 frames after that add
    // 100 * 0.25 = 25.
    Frames(30);
    EXPECT_NEAR(turnedAboutX(), 0, 2);
    Press("RotateUpButton");
    Frames(15);
    EXPECT_NEAR(turnedAboutX(), 25, 2);

    Press("CallBackButton");
    EXPECT_EQ(NotSupportedLines(), 1);
}

TEST_F(DemoScreenTest, TheNoticeLeavesByItselfAfterEightGameSecondsOrAtOnceByItsCloseButton) {
    Open(false);
    Step(7.9);
    EXPECT_TRUE(Obj("NotSupportedNotice")->ActiveSelf());
    // 7.9 + 0.2 = 8.1 seconds, so the two steps lie on either side of the eight-second limit.
    Step(0.2);
    EXPECT_FALSE(Obj("NotSupportedNotice")->ActiveSelf());

    // A new scene brings the notice back, and one second is far from the limit, so only the button
    // can have hidden it.
    Open(false);
    Step(1);
    Press("CloseButton");
    EXPECT_FALSE(Obj("NotSupportedNotice")->ActiveSelf());
}

}  // namespace
