/*
 * Checks the simulated platform services: the Android bridge, the link opener, the video player
 * and two plugins that do nothing on this platform. Besides results, the tests look at recorded
 * calls and at log lines, since much of the behaviour shows only there. The bridge answers from a
 * device's profile, step by step from activity to package manager to list. The player moves only
 * when it is advanced by a number of seconds. One test changes the process's PATH and must restore
 * it for those that follow.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "ServicesTestSupport.h"
#include "engine/core/Log.h"
#include "engine/services/device/SimulatedDeviceInfo.h"
#include "engine/services/platform/InertNativeFeaturePlugin.h"
#include "engine/services/platform/InertTrackingConsentPlugin.h"
#include "engine/services/platform/JavaException.h"
#include "engine/services/platform/SimulatedAndroidBridge.h"
#include "engine/services/platform/SimulatedVideoPlayer.h"
#include "engine/services/platform/SystemLinkOpener.h"

namespace engine {
namespace {

using servicestest::Asset;
using servicestest::TempFolder;

// The installed-package scan as the ads kit makes it, one bridge call per step.
bool IsInstalled(AndroidBridge& bridge, const std::string& name) {
    // Each object is fetched through the one before it, as on a real device, so each step leaves
    // its own entry in the bridge's call record.
    JavaRef activity = bridge.GetStaticObject(AndroidBridge::PlayerClass, "currentActivity");
    JavaRef manager = activity->CallObject("getPackageManager");
    JavaRef list = manager->CallObject("getInstalledPackages", {0});
    const int count = list->CallInt("size");
    for (int i = 0; i < count; ++i)
        if (list->CallObject("get", {i})->GetString("packageName") == name) return true;
    return false;
}

TEST(AndroidBridgeTest, ThePackageScanWalksTheProfilesList) {
    auto device = SimulatedDeviceInfo::FromProfile(Asset("devices/low_end_phone.json"));
    SimulatedAndroidBridge bridge(*device);
    EXPECT_TRUE(IsInstalled(bridge, "com.google.android.youtube"));
    // The package sits third in the profile, so indexes 0, 1 and 2 are read and the fourth is not.
    EXPECT_EQ(bridge.Calls().Count("List.get"), 3u) << "a match ends the scan";
    EXPECT_EQ(bridge.Calls().CallsNamed("PackageManager.getInstalledPackages")[0].args, std::vector<std::string>{"0"});
    EXPECT_EQ(bridge.Calls().CallsNamed("GetStatic")[0].args,
              (std::vector<std::string>{AndroidBridge::PlayerClass, "currentActivity"}));

    // The record keeps growing over the bridge's life, so the second scan is measured as a
    // difference.
    const auto before = bridge.Calls().Count("List.get");
    EXPECT_FALSE(IsInstalled(bridge, "com.corvelind.unknown"));
    EXPECT_EQ(bridge.Calls().Count("List.get") - before, 4u) << "a miss looks at every package";
    // Three names were read by the scan that matched and four by the one that missed.
    EXPECT_EQ(bridge.Calls().Count("PackageInfo.packageName"), 7u);

    // The device changes after the bridge was built on it, so a list copied at construction would
    // still miss this package.
    device->SetInstalledPackages({"com.corvelind.unknown"});
    EXPECT_TRUE(IsInstalled(bridge, "com.corvelind.unknown")) << "the list is read at each scan";
}

TEST(AndroidBridgeTest, WhatTheRuntimeLacksThrowsAsItWould) {
    // Empty facts mean no installed packages, which the index check near the end relies on.
    SimulatedDeviceInfo device(DeviceFacts{});
    SimulatedAndroidBridge bridge(device);
    // Runs a call that must throw and looks for a part of the message. A call that returns
    // normally is reported as a failure, and an exception of another type is not caught here and
    // fails the test by itself.
    auto expectThrow = [](const std::function<void()>& call, const std::string& text) {
        try {
            call();
            ADD_FAILURE() << "no exception, expected " << text;
        } catch (const JavaException& e) {
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        }
    };
    expectThrow([&] { bridge.GetStatic("com.example.Player", "currentActivity"); }, "ClassNotFoundException");
    expectThrow([&] { bridge.GetStatic(AndroidBridge::PlayerClass, "activity"); }, "NoSuchFieldError");
    auto activity = bridge.GetStaticObject(AndroidBridge::PlayerClass, "currentActivity");
    // The misspelt name is deliberate: the message must repeat it together with the class, so that
    // a typing error in a caller can be found.
    expectThrow([&] { activity->Call("getPackageManagr", {}); }, "NoSuchMethodError: android.app.Activity.getPackageManagr()");
    auto manager = activity->CallObject("getPackageManager");
    // The method exists but takes a whole number. A text argument does not fit its signature, and
    // that counts as no such method, as it does in Java.
    expectThrow([&] { manager->Call("getInstalledPackages", {std::string("0")}); }, "NoSuchMethodError");
    // Here name and argument are right, but the result is an object and not an int, so the failure
    // comes from reading the result.
    expectThrow([&] { manager->CallInt("getInstalledPackages", {0}); }, "ClassCastException");
    auto list = manager->CallObject("getInstalledPackages", {0});
    EXPECT_EQ(list->CallInt("size"), 0);
    expectThrow([&] { list->Call("get", {0}); }, "IndexOutOfBoundsException: Index: 0, Size: 0");
    expectThrow([&] { list->GetString("packageName"); }, "NoSuchFieldError");
}

TEST(LinkOpenerTest, OnlyStoreAndWebLinksOpen) {
    struct Case {
        const char* url;
        bool opens;
    };
    // The scheme is compared without regard to case and needs both slashes, so market:/ is
    // refused. A store link with an empty id passes, as only the form of the link is judged. A
    // space or a line break is refused even behind an accepted scheme.
    const std::vector<Case> cases = {
        {"market://details?id=com.corvelind.carwash", true},
        {"https://example.com/game", true},
        {"HTTP://example.com", true},
        {"market://details?id=", true},
        {"ftp://example.com/file", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"intent://details#Intent;end", false},
        {"market:/details?id=x", false},
        {"", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nrm -rf /", false},
    };
    SystemLinkOpener opener;
    std::vector<std::string> opened;
    for (const auto& c : cases) {
        // A capture for each link, so that its log line is looked for among its own messages.
        LogCapture log;
        EXPECT_EQ(opener.OpenUrl(c.url), c.opens) << c.url;
        if (c.opens) {
            opened.push_back(c.url);
            EXPECT_TRUE(log.Contains(std::string("Opening link ") + c.url));
        } else {
            EXPECT_TRUE(log.ContainsPart(std::string("Refused to open link \"") + c.url + "\": ")) << c.url;
        }
    }
    // The record holds the accepted links alone, in the order they were opened.
    EXPECT_EQ(opener.Opened(), opened);
    EXPECT_EQ(SystemLinkOpener::Refusal("ftp://x"), "only market:// and http(s) links are opened");
}

TEST(LinkOpenerTest, LaunchingHandsTheLinkOverAsOneArgumentWithoutAShell) {
    TempFolder folder;
    // A stand-in desktop opener that writes down the argument it got.
    const auto script = folder.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$#\" > \"$0.got\"\n");
    // Without the execute permission the script could not be started as a program.
    chmod(script.c_str(), 0755);
    // Copied into a string at once, because the pointer from getenv may no longer hold after
    // setenv.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The folder goes in front so that its script is found before any installed xdg-open; the old
    // entries stay behind it.
    setenv("PATH", ((folder.Path() / "bin").string() + ":" + oldPath).c_str(), 1);

    // Full of characters that a shell would act on, but without a space, which the opener would
    // refuse. The script writes its first argument and the argument count, so the link must come
    // back unchanged and followed by a 1.
    const std::string url = "https://example.com/?q=$(touch%20pwned);echo`id`&x=1|y";
    {
        SystemLinkOpener opener(true);
        EXPECT_TRUE(opener.OpenUrl(url));
        const auto got = folder.Path() / "bin/xdg-open.got";
        // The script runs apart from the call that started it, so the test polls for its output
        // for up to 400 times 5 ms, two seconds.
        for (int i = 0; i < 400 && !std::filesystem::exists(got); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the stand-in finish writing
        std::ifstream in(got);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), url + "|1");
    }
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));

    LogCapture log;
    SystemLinkOpener noOpener(true);
    // The script lies in the bin folder below this one, so a search limited to this folder finds
    // nothing to start.
    setenv("PATH", folder.Path().c_str(), 1);  // no xdg-open here
    EXPECT_FALSE(noOpener.OpenUrl("https://example.com"));
    // Restored before the last check. The expectation above does not leave the test when it fails,
    // so this line is reached either way.
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_TRUE(log.ContainsPart("could not be handed to xdg-open"));
}

TEST(VideoPlayerTest, AClipPlaysForItsLengthAndReportsItsEnd) {
    auto clip = VideoClip::Load(Asset("services/clips/promo_sample.clip.json"));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "promo_sample");
    EXPECT_DOUBLE_EQ(clip->lengthSeconds, 12);
    SimulatedVideoPlayer player;
    int ends = 0;
    player.loopPointReached.Add([&] { ++ends; });
    player.SetClip(clip);
    player.Play();
    player.Advance(11.5);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_DOUBLE_EQ(player.Time(), 11.5);
    player.Pause();
    player.Advance(5);
    EXPECT_DOUBLE_EQ(player.Time(), 11.5) << "paused time stands still";
    player.Play();
    // 11.5 played seconds and this half make the clip's 12. Reaching the end exactly is enough to
    // raise the event and stop a clip that does not loop.
    player.Advance(0.5);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.IsPlaying());

    player.SetLooping(true);
    player.Play();
    // Playback starts again from 0 and passes the end at 12 and at 24 seconds, which adds two ends
    // to the earlier one. The position is what remains: 25 - 24 = 1.
    player.Advance(25);
    EXPECT_EQ(ends, 3);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_NEAR(player.Time(), 1, 1e-9);
}

TEST(VideoPlayerTest, AnEndHandlerMayStartTheNextClip) {
    SimulatedVideoPlayer player;
    std::vector<std::string> ended;
    player.loopPointReached.Add([&] {
        // The name has to be taken before the next clip is set, or it would be the new one's.
        ended.push_back(player.Clip()->name);
        player.SetClip(VideoClip::OfLength("second", 3));
        player.Play();
    });
    player.SetClip(VideoClip::OfLength("first", 2));
    player.Play();
    // The first clip ends after 2 seconds, and the half second left over is not passed on: the
    // clip started by the handler stands at 0.
    player.Advance(2.5);
    EXPECT_EQ(ended, std::vector<std::string>{"first"});
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.Clip()->name, "second");
    EXPECT_DOUBLE_EQ(player.Time(), 0);
}

TEST(VideoPlayerTest, WhatCannotPlaySaysWhy) {
    SimulatedVideoPlayer player;
    std::vector<std::string> errors;
    player.errorReceived.Add([&](const std::string& why) { errors.push_back(why); });
    LogCapture log;
    // Playing without a clip and playing a clip of length 0 are both refused through the error
    // event, each with its own reason, and the player stays stopped.
    player.Play();
    player.SetClip(VideoClip::OfLength("empty", 0));
    player.Play();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(errors, (std::vector<std::string>{"video player has no clip to play", "video clip empty has no length to play"}));
    EXPECT_TRUE(log.Contains("video clip empty has no length to play"));

    TempFolder folder;
    // The same file is overwritten for each case: a missing length, a negative one, and text that
    // is not JSON. Loading gives an empty result and logs the path with the problem.
    for (const auto& [text, problem] : std::vector<std::pair<std::string, std::string>>{
             {"{\"width\": 640}", "required member lengthSeconds is missing"},
             {"{\"lengthSeconds\": -3}", "lengthSeconds must be from"},
             {"not json", "not valid JSON"}}) {
        const auto file = folder.Write("bad.clip.json", text);
        EXPECT_FALSE(VideoClip::Load(file));
        EXPECT_TRUE(log.ContainsPart("video clip " + file.string() + ": " + problem)) << problem;
    }
}

TEST(NativePluginsTest, BothPluginsAreInertHere) {
    LogCapture log;
    InertTrackingConsentPlugin tracking;
    EXPECT_FALSE(tracking.IsSupported());
    EXPECT_EQ(tracking.Status(), TrackingAuthorizationStatus::NotDetermined);
    bool answered = false;
    // A false result means the request was not started and the callback will not come, so a caller
    // must not wait for it.
    EXPECT_FALSE(tracking.RequestAuthorization([&](TrackingAuthorizationStatus) { answered = true; }));
    EXPECT_FALSE(answered);

    InertNativeFeaturePlugin native;
    EXPECT_FALSE(native.IsSupported());
    native.ShowAlert("Title", "Callback Executed...");
    native.ShowAlertConfirmation("Title", "Sure?");
    native.ShareMessage("Title", "https://example.com");
    EXPECT_EQ(native.GetBatteryStatus(), NativeBatteryState::Unknown);
    // The zero is no measurement; the Unknown state above tells a caller not to read it as an
    // empty battery.
    EXPECT_EQ(native.GetBatteryLevel(), 0);
    EXPECT_FALSE(native.ICloudSaveValue("myAppKey", "{}"));
    // Saving reports failure and reading gives the type's empty value, so nothing written here can
    // be read back.
    EXPECT_EQ(native.ICloudGetValue("myAppKey"), "");
    EXPECT_FALSE(native.ICloudSaveIntValue("LEVEL_PLAYED", 3));
    EXPECT_EQ(native.ICloudGetIntValue("LEVEL_PLAYED"), 0);
    EXPECT_FALSE(native.ICloudSaveBoolValue("flag", true));
    EXPECT_FALSE(native.ICloudGetBoolValue("flag"));
    // The calls are recorded even though they do nothing, which lets a test see what the game
    // asked for.
    EXPECT_EQ(native.Calls().Calls().size(), 11u);
    EXPECT_TRUE(log.Texts().empty()) << "the caller writes its own not-supported line";
}

}  // namespace
}  // namespace engine
