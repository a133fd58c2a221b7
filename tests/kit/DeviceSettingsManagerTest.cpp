/*
 * Feeds device settings documents to DeviceSettingsManager and checks the ad flags and show
 * switches that come out. A test first describes a simulated device, then hands over a JSON
 * document; the manager picks entries by operating system, compares memory, graphics and battery
 * with their thresholds, and a threshold that fires sets a pair of flags which may copy a switch
 * set. The results land in static members of AdConstants, so tables whose cases change them reset
 * them before each case. The last tests run the same path on the shipped assets, to keep the
 * template, the default document and the remote default in agreement.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/services/device/DeviceProfile.h"
#include "kit/AdConstants.h"
#include "kit/DeviceSettingsJson.h"
#include "kit/DeviceSettingsManager.h"
#include "tests/kit/KitFixture.h"

namespace {

using kit::AdConstants;
using kit::AdsControl;
using kit::DeviceSettingsJson;
using kit::DeviceSettingsManager;

// The eight show switches, in their order.
AdsControl ShowSwitches() {
    // The list is positional, so its order must follow the members of AdsControl. A swapped pair
    // would still compile and make the comparisons below misleading.
    return {AdConstants::showBannerAd,   AdConstants::showAdaptiveBannerAd, AdConstants::showNativeBannerAd,
            AdConstants::showStaticAd,   AdConstants::showInterstitialAd,   AdConstants::showRewardedAd,
            AdConstants::showRewardedInterstitialAd, AdConstants::showAppOpenAd};
}

// This is also the state before a document has had any effect, which ExpectUntouched relies on.
const AdsControl AllOn{true, true, true, true, true, true, true, true};
const AdsControl AllOff{};
// The three sets differ from each other and from all-on and all-off, so comparing the eight
// switches shows which set was copied last. Keep them distinct when changing a value.
const AdsControl LowEndSet{true, true, false, false, true, true, false, false};
const AdsControl LimitSet{true, false, false, false, false, true, false, false};
const AdsControl LowMemorySet{false, true, false, true, false, true, false, true};

// The stream needs boolalpha because the document wants JSON booleans. Without it the switches
// would come out as 1 and 0, and the reader is expected to refuse a number where a flag belongs.
std::string Control(const AdsControl& c) {
    std::ostringstream s;
    s << std::boolalpha << R"({"banner": )" << c.banner << R"(, "adaptiveBanner": )" << c.adaptiveBanner
      << R"(, "native": )" << c.native << R"(, "staticAd": )" << c.staticAd << R"(, "interstitialAd": )" << c.interstitialAd
      << R"(, "RewardedAd": )" << c.RewardedAd << R"(, "RewardedInterstitialAd": )" << c.RewardedInterstitialAd
      << R"(, "appOpenAd": )" << c.appOpenAd << "}";
    return s.str();
}

std::string Pair(bool lowEnd, bool limit) {
    return std::string(R"({"lowEndDevice": )") + (lowEnd ? "true" : "false") + R"(, "limitAds": )" + (limit ? "true" : "false") + "}";
}

// One device entry; pairs are JSON texts.
std::string Entry(const std::string& os, int memory, int graphics, int battery, const std::string& memoryPair,
                  const std::string& graphicsPair = Pair(false, false), const std::string& batteryPair = Pair(false, false)) {
    // The battery threshold is a percentage and is written beside deviceHardware, not inside it.
    // The graphics and battery pairs default to two false flags, so a test that names just the
    // memory pair gets no flag from the other two.
    return R"({"os": ")" + os + R"(", "deviceHardware": {"threshold_SystemMemory": )" + std::to_string(memory) +
           R"(, "onLowMemorySettings": )" + memoryPair + R"(, "threshold_GraphicsMemory": )" + std::to_string(graphics) +
           R"(, "onlowGraphicsMemorySettings": )" + graphicsPair + R"(, "onLowBatterySettings": )" + batteryPair +
           R"(}, "threshold_BatteryLevel": )" + std::to_string(battery) + "}";
}

std::string Document(const std::string& platform, const std::string& android, const std::string& ios = "",
                     bool withLimitSet = true) {
    // With withLimitSet false the limitadsettings key is left out altogether, which differs from
    // writing a set of false switches even though both may read back alike.
    return R"({"platform": ")" + platform + R"(", "androidSettings": [)" + android + R"(], "iosSettings": [)" + ios +
           R"(], "lowEndDeviceSettings": )" + Control(LowEndSet) +
           (withLimitSet ? R"(, "limitadsettings": )" + Control(LimitSet) : std::string()) +
           R"(, "lowMemorySettings": )" + Control(LowMemorySet) + "}";
}

// A file of this tree's assets (ctest names the folder in SCRUBLINE_ASSETS).
std::string ShippedAsset(const std::string& relative) {
    // The environment variable wins when it is set and not empty; otherwise the folder fixed at
    // build time is used, so the binary also runs outside ctest.
    const char* root = std::getenv("SCRUBLINE_ASSETS");
    return std::string(root && *root ? root : SCRUBLINE_ASSETS_DIR) + "/" + relative;
}

// The ad controller's fields in the shipped ad controller object.
nlohmann::json ShippedController() {
    // Returns the first component of type AdController. If there is none the result is an empty
    // object, so callers reading it with value() get their defaults, while a file that cannot be
    // opened makes parse throw and fails the test.
    std::ifstream file(ShippedAsset("templates/AdController.json"));
    const nlohmann::json object = nlohmann::json::parse(file);
    for (const auto& component : object.value("components", nlohmann::json::array()))
        if (component.value("type", "") == "AdController") return component;
    return nlohmann::json::object();
}

// The template holds the document as a text inside its own JSON, so the result still has to be
// parsed a second time.
std::string ShippedDefaultDocument() { return ShippedController().value("jsonDefaultValue", ""); }

class DeviceTieringTest : public kittest::KitFixture {
protected:
    // The manager is added to a bare object without loading a scene, so the tests drive it by
    // direct calls alone.
    DeviceTieringTest() { manager = engine::GameObject::Create("Tiering")->AddComponent<DeviceSettingsManager>(); }

    // An Android 12 phone with graphics memory 1,024 MB and battery 0.8.
    void Phone(int memoryMB, float battery = 0.8f, const std::string& os = "Android OS 12 / API-31 (SP1A.210812.016)") {
        engine::DeviceFacts facts = PhoneFacts();
        facts.operatingSystem = os;
        facts.systemMemoryMB = memoryMB;
        // Fixed so that the graphics threshold decides by itself: 512 stays below it and does not
        // fire, while 2000 or 2048 does.
        facts.graphicsMemoryMB = 1024;
        facts.batteryLevel = battery;
        UseDevice(facts);
    }

    // Assumes the flags and switches still have their reset values, so call it only where nothing
    // before in the test was meant to change them.
    void ExpectUntouched() {
        EXPECT_EQ(ShowSwitches(), AllOn);
        EXPECT_FALSE(AdConstants::isLowEndDevice);
        EXPECT_FALSE(AdConstants::limitAds);
    }

    DeviceSettingsManager* manager = nullptr;
};

// Memory of 3000 MB is below both thresholds, 6000 MB only below the fallback's 8192. The pairs
// are opposite, low-end for the matching entry and limited for the fallback, so the flags reveal
// which entry fired.
const std::string Android12Then8192Any =
    Entry("Android_12", 4096, 512, 20, Pair(true, false)) + ", " + Entry("Any", 8192, 512, 20, Pair(false, true));

TEST_F(DeviceTieringTest, MatchingEntryDecidesAndTheFallbackIsNotEvaluated) {
    // The fallback would fire as well at 3000 MB and set limitAds. That it stays false shows that
    // the fallback was passed over.
    Phone(3000);
    manager->GetJson(Document("Android", Android12Then8192Any));
    EXPECT_TRUE(log->Contains("========== Android OS 12 Detected ============="));
    EXPECT_TRUE(log->Contains("========== Android OS 12 Has low Ram than threshold ============="));
    EXPECT_FALSE(log->ContainsPart("Any Has"));
    EXPECT_TRUE(AdConstants::isLowEndDevice);
    EXPECT_FALSE(AdConstants::limitAds);
    EXPECT_EQ(ShowSwitches(), LowEndSet);
    EXPECT_EQ(manager->CurrentAndroidDevice().os, kit::AndroidOS::Android_12);
}

TEST_F(DeviceTieringTest, FallbackEntriesAreEvaluatedWhenNoMatchingEntryFired) {
    // The matching entry is detected but does not fire: 6000 is above 4096, 1024 above 512 and 0.8
    // above 0.2. Only then does the fallback get its turn.
    Phone(6000);
    manager->GetJson(Document("Android", Android12Then8192Any));
    EXPECT_TRUE(log->Contains("========== Android OS 12 Detected ============="));
    EXPECT_TRUE(log->Contains("========== Any Has low Ram than threshold ============="));
    EXPECT_FALSE(AdConstants::isLowEndDevice);
    EXPECT_TRUE(AdConstants::limitAds);
    EXPECT_EQ(ShowSwitches(), LimitSet);
    EXPECT_EQ(manager->CurrentAndroidDevice().os, kit::AndroidOS::Any);
}

TEST_F(DeviceTieringTest, EveryEntryOfTheSameSystemIsEvaluatedInOrder) {
    Phone(6000);
    // Neither memory threshold of 1000 fires at 6000 MB. Graphics of 1024 is above the first
    // entry's 100 but below the second's 2000, so only the second entry's graphics pair (true,
    // false) may show; a memory pair used by mistake would raise limitAds.
    manager->GetJson(Document("Android", Entry("Android_12", 1000, 100, 20, Pair(true, true)) + ", " +
                                             Entry("Android_12", 1000, 2000, 20, Pair(true, true), Pair(true, false))));
    EXPECT_EQ(log->Count("========== Android OS 12 Detected ============="), 2);
    EXPECT_EQ(manager->CurrentAndroidDevice().deviceHardware.threshold_GraphicsMemory, 2000);
    EXPECT_TRUE(AdConstants::isLowEndDevice);
    EXPECT_FALSE(AdConstants::limitAds);
}

TEST_F(DeviceTieringTest, FlagPairsDecideWhichSwitchSetWins) {
    struct Case {
        const char* what;
        std::string memoryPair, graphicsPair;
        int graphicsThreshold;
        bool lowEnd, limit;
        AdsControl switches;
    };
    // In the second row memory fires first (3000 against 4096) and copies the low-end set.
    // Graphics then fires too (1024 against 2048) and overwrites both flags with false, but a pair
    // of false copies no set, so the low-end switches remain.
    const Case cases[] = {
        {"low-end and limited: the limited set wins", Pair(true, true), Pair(false, false), 0, true, true, LimitSet},
        {"a later pair of false clears the flags, the switches stay", Pair(true, false), Pair(false, false), 2048, false,
         false, LowEndSet},
        {"both flags false change no switch", Pair(false, false), Pair(false, false), 0, false, false, AllOn},
    };
    for (const Case& c : cases) {
        // The flags and switches are static and would carry over from the previous row, hiding a
        // row that does nothing.
        kittest::ResetAdConstants();
        Phone(3000);
        manager->GetJson(Document("Android", Entry("Android_12", 4096, c.graphicsThreshold, 0, c.memoryPair, c.graphicsPair)));
        EXPECT_EQ(AdConstants::isLowEndDevice, c.lowEnd) << c.what;
        EXPECT_EQ(AdConstants::limitAds, c.limit) << c.what;
        EXPECT_EQ(ShowSwitches(), c.switches) << c.what;
    }
}

TEST_F(DeviceTieringTest, ThresholdComparisonsPerPlatform) {
    struct Case {
        const char* platform;
        const char* os;
        int memory;
        float battery;
        bool fires;
    };
    // Graphics does not fire in any row, as 1024 is above 512. The first three rows keep the
    // battery at 0.8 to test memory alone, and the rest keep memory at 4000 to test the battery
    // alone. The unknown level -1 fires because it is simply compared as a number, and -1 is below
    // 0.2.
    const Case cases[] = {
        {"Android", "Android OS 12", 2048, 0.8f, true},   // memory at the threshold
        {"Ios", "iPhone OS 14.2", 2048, 0.8f, false},     // iOS needs less than the threshold
        {"Ios", "iPhone OS 14.2", 2047, 0.8f, true},
        {"Android", "Android OS 12", 4000, 0.15f, true},  // battery 20 % is 0.2
        {"Android", "Android OS 12", 4000, 0.2f, true},
        {"Android", "Android OS 12", 4000, 0.25f, false},
        {"Android", "Android OS 12", 4000, -1.0f, true},  // a device that cannot tell
    };
    for (const Case& c : cases) {
        kittest::ResetAdConstants();
        Phone(c.memory, c.battery, c.os);
        // The memory and battery pairs are the same, so either one firing raises the low-end flag,
        // and the values in the row tell which of them it was.
        const std::string entry = Entry(std::string(c.platform) == "Ios" ? "IOS_14" : "Android_12", 2048, 512, 20,
                                        Pair(true, false), Pair(false, false), Pair(true, false));
        manager->GetJson(std::string(c.platform) == "Ios" ? Document("Ios", "", entry) : Document("Android", entry));
        EXPECT_EQ(AdConstants::isLowEndDevice, c.fires) << c.os << " " << c.memory << " MB, battery " << c.battery;
    }
}

TEST_F(DeviceTieringTest, IosFallbackEntriesAreTakenInTheFirstPass) {
    Phone(1500, 0.8f, "iPhone OS 15.1");
    // The IOS_13 entry would also fire at 1500 MB if it were evaluated, but it does not match
    // version 15. The Any entry fires at 1500 against 2048.
    manager->GetJson(Document("Ios", "", Entry("IOS_13", 4096, 512, 20, Pair(false, true)) + ", " +
                                             Entry("Any", 2048, 512, 20, Pair(true, false))));
    EXPECT_FALSE(log->ContainsPart("iPhone OS 13")) << "an entry for another version is skipped";
    // The double space is intended: in the first pass the fallback has no system name to print.
    // The second pass would have written "Any", which the check further down rules out.
    EXPECT_TRUE(log->Contains("==========  Detected ============="));
    EXPECT_TRUE(log->Contains("==========  Has low Ram than threshold ============="));
    EXPECT_FALSE(log->ContainsPart("Any Has")) << "the first pass fired, so there is no second";
    EXPECT_TRUE(AdConstants::isLowEndDevice);
    EXPECT_EQ(manager->CurrentIosDevice().os, kit::IOSOS::Any);
}

TEST_F(DeviceTieringTest, DocumentsThatChangeNothing) {
    struct Case {
        const char* what;
        std::string document;
    };
    // The thresholds of 99999 MB and 100 % would fire on this phone as soon as an entry was
    // evaluated, so untouched flags mean that no entry was chosen. In the Ios row the entry sits
    // in the Android list, which that platform does not read.
    const Case cases[] = {
        {"an empty text", ""},
        {"Ios with no iOS entries", Document("Ios", Entry("Any", 99999, 99999, 100, Pair(true, true)))},
        {"no matching entry and no fallback", Document("Android", Entry("Android_8_1", 99999, 99999, 100, Pair(true, true)))},
    };
    for (const Case& c : cases) {
        Phone(3000);
        log->Clear();
        manager->GetJson(c.document);
        ExpectUntouched();
        EXPECT_FALSE(log->ContainsPart("Has low")) << c.what;
    }
}

TEST_F(DeviceTieringTest, EntryBatteryThresholdReplacesTheHardwareOneAndAbsentSetsAreAllOff) {
    // A level of 0.18 separates the two thresholds: it is below 20 % but above the 5 % given in
    // deviceHardware. Memory and graphics stay well above their 100.
    Phone(6000, 0.18f);
    manager->GetJson(R"({"platform": "Android", "androidSettings": [{"os": "Android_12", "deviceHardware": {
        "threshold_SystemMemory": 100, "threshold_GraphicsMemory": 100, "threshold_BatteryLevel": 5,
        "onLowBatterySettings": {"limitAds": true}}}]})");
    // The entry has no battery threshold of its own in this document, yet 20 is expected and not
    // the 5 inside deviceHardware. The entry's value replaces the inner one even when it is left
    // out.
    EXPECT_EQ(manager->CurrentAndroidDevice().deviceHardware.threshold_BatteryLevel, 20);
    EXPECT_TRUE(log->Contains("========== Android OS 12 Has low Battery than threshold ============="));
    EXPECT_TRUE(AdConstants::limitAds);
    EXPECT_EQ(ShowSwitches(), AllOff) << "an absent limitadsettings holds eight false switches";
}

TEST_F(DeviceTieringTest, LowMemoryCopiesItsSetAndLeavesTheFlags) {
    Phone(3000);
    // The document is read first because the low-memory set comes from it. At 3000 MB it also
    // raises the low-end flag, which gives the next call something to leave alone.
    manager->GetJson(Document("Android", Android12Then8192Any, "", false));
    ASSERT_TRUE(AdConstants::isLowEndDevice);
    manager->ApplyLowMemorySettings();
    EXPECT_EQ(ShowSwitches(), LowMemorySet);
    EXPECT_TRUE(AdConstants::isLowEndDevice);
    EXPECT_FALSE(AdConstants::limitAds);
}

TEST_F(DeviceTieringTest, UnusableDocumentIsLoggedWithItsReasonAndChangesNothing) {
    struct Case {
        std::string document;
        const char* reason;
    };
    // This entry would fire at 3000 MB and raise both flags, so a document that is rejected but
    // partly applied would show up in ExpectUntouched.
    const std::string good = Entry("Android_12", 4096, 512, 20, Pair(true, true));
    // One bad value rejects the whole document, even when a usable entry stands before it, as in
    // the row that names androidSettings[1]. The two oversized numbers fail at different points:
    // 20e400 is too large for a double and fails as JSON, while 12345678901 parses but exceeds a
    // 32-bit integer, whose maximum is 2147483647.
    const Case cases[] = {
        {R"({"platform": "Android", "androidSettings": [)", "not valid JSON"},
        {R"([{"platform": "Android"}])", "the document is a list, not an object"},
        {R"({"platform": "Android", "androidSettings": [{"os": "Any", "threshold_BatteryLevel": 20e400}]})", "not valid JSON"},
        {R"({"androidSettings": [)" + good + "]}", "platform: missing"},
        {Document("Windows", good), "platform: \"Windows\" names no value of DeviceType"},
        {Document("Android", good + R"(, {"os": "Android_13"})"), "androidSettings[1].os: \"Android_13\" names no value"},
        {Document("Android", R"({"deviceHardware": {}})"), "androidSettings[0].os: missing"},
        {Document("Android", R"({"os": "Any", "deviceHardware": {"threshold_SystemMemory": "4 GB"}})"),
         "androidSettings[0].deviceHardware.threshold_SystemMemory: expected a whole number, found a text"},
        {Document("Android", R"({"os": "Any", "threshold_BatteryLevel": 12345678901})"), "is out of range"},
        {Document("Android", R"({"os": "Any", "deviceHardware": {"onLowMemorySettings": {"limitAds": 1}}})"),
         "onLowMemorySettings.limitAds: expected true or false"},
        {R"({"platform": "Android", "lowMemorySettings": []})", "lowMemorySettings: expected an object, found a list"},
        {R"({"platform": "Android", "androidSettings": ["Any"]})", "androidSettings[0]: expected an object"},
    };
    Phone(3000);
    // Kept for comparison so that settings stored halfway through a failed read are caught, not
    // just changed flags.
    const kit::DeviceSettings before = manager->deviceSettings;
    for (const Case& c : cases) {
        log->Clear();
        manager->GetJson(c.document);
        EXPECT_TRUE(log->ContainsPart("device settings JSON not used")) << c.document;
        EXPECT_TRUE(log->ContainsPart(c.reason)) << c.document << "\n" << ::testing::PrintToString(log->Texts());
        ExpectUntouched();
        EXPECT_EQ(manager->deviceSettings, before) << c.document;
    }
}

TEST_F(DeviceTieringTest, WrittenDocumentReadsBackTheSame) {
    const DeviceSettingsJson::Result shipped = DeviceSettingsJson::Parse(ShippedDefaultDocument());
    // The kind is asserted before the settings are used; otherwise two failed reads could compare
    // equal and the round trip would prove nothing.
    ASSERT_EQ(shipped.kind, DeviceSettingsJson::Result::Kind::Document) << shipped.error;
    const std::string written = DeviceSettingsJson::Write(shipped.settings);
    const DeviceSettingsJson::Result again = DeviceSettingsJson::Parse(written);
    ASSERT_EQ(again.kind, DeviceSettingsJson::Result::Kind::Document) << again.error;
    EXPECT_EQ(again.settings, shipped.settings);
    // The writer puts the battery threshold at both levels with the same value, so a reader that
    // lets the entry's value replace the inner one gets the same settings back.
    const nlohmann::json entry = nlohmann::json::parse(written).at("androidSettings").at(0);
    EXPECT_EQ(entry.at("threshold_BatteryLevel"), entry.at("deviceHardware").at("threshold_BatteryLevel"));

    // Unlike GetJson, this call takes in the text without matching it against the device, so the
    // switches keep their reset values.
    manager->GetJsonText(ShippedDefaultDocument());
    EXPECT_TRUE(log->Contains("Device settings are: Android_5_0"));
    EXPECT_EQ(ShowSwitches(), AllOn) << "reading the text evaluates nothing";
}

TEST_F(DeviceTieringTest, ShippedRemoteDefaultCarriesTheSameDocument) {
    std::ifstream file(ShippedAsset("remote_config.json"));
    const nlohmann::json remote = nlohmann::json::parse(file);
    // The remote configuration client reads an object value as its compact JSON text.
    const DeviceSettingsJson::Result fromRemote = DeviceSettingsJson::Parse(remote.at("DeviceSettings_Json").dump());
    ASSERT_EQ(fromRemote.kind, DeviceSettingsJson::Result::Kind::Document) << fromRemote.error;
    // The parsed settings are compared, not the texts, so differences in spacing or key order
    // between the two assets do not matter.
    EXPECT_EQ(fromRemote.settings, DeviceSettingsJson::Parse(ShippedDefaultDocument()).settings);
    // The controller's setting only has to contain the key's name somewhere; the check does not
    // demand an exact match.
    const std::string configuredName = ShippedController().value("remoteConfigJsonVariablsName", "");
    EXPECT_NE(configuredName.find("DeviceSettings_Json"), std::string::npos) << "the controller's name selects the key";
}

TEST_F(DeviceTieringTest, ShippedTemplateAndDefaultDocumentTierTheShippedDeviceProfiles) {
    // Uses an instance of the shipped template in place of the fixture's bare manager. Its
    // low-memory set is checked before a document is read, because reading one replaces the
    // settings.
    engine::GameObject* object = engine::Resources::Instantiate(DeviceSettingsManager::TemplateName);
    ASSERT_NE(object, nullptr);
    auto* shipped = object->GetComponent<DeviceSettingsManager>();
    ASSERT_NE(shipped, nullptr);
    EXPECT_EQ(shipped->deviceSettings.lowMemorySettings, (AdsControl{true, true, false, false, true, true, true, false}));

    struct Case {
        const char* profile;  // empty: a desktop with no battery
        bool lowEnd, limit;
    };
    for (const Case& c : {Case{"low_end_phone", true, false}, Case{"low_battery_phone", false, true},
                          Case{"mid_range_phone", false, false}, Case{"", false, false}}) {
        kittest::ResetAdConstants();
        engine::DeviceFacts facts = PhoneFacts();
        // An empty profile name selects the desktop facts written out below; the other names load
        // a device file that replaces the phone's facts completely.
        if (*c.profile) {
            auto loaded = engine::DeviceProfile::Load(ShippedAsset(std::string("devices/") + c.profile + ".json"));
            ASSERT_TRUE(loaded) << c.profile;
            facts = *loaded;
        } else {
            facts.operatingSystem = "Linux 6.1 Debian GNU/Linux 12 (bookworm) 64bit";
            facts.systemMemoryMB = facts.graphicsMemoryMB = 16000;
            // The level of a device without a battery would count as low in any entry that is
            // evaluated, so this case guards against a desktop being limited by the shipped
            // document.
            facts.batteryLevel = -1;
        }
        UseDevice(facts);
        shipped->GetJson(ShippedDefaultDocument());
        EXPECT_EQ(AdConstants::isLowEndDevice, c.lowEnd) << c.profile;
        EXPECT_EQ(AdConstants::limitAds, c.limit) << c.profile;
    }
}

}  // namespace
