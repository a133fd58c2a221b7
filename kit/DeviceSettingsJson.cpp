/*
 * Turns the device-settings text into a DeviceSettings value and back. Parse first lets nlohmann
 * build the whole tree, then walks it from the top level down to entries, hardware and flag pairs,
 * with each reader handing its own path to the next so that an error can say where it arose. Every
 * failed check throws Invalid through Fail, and Parse alone catches it and turns it into a Result.
 * Write goes the other way through small builders. Both directions share the name tables, whose
 * positions stand for the enumerators' numeric values.
 */
#include "kit/DeviceSettingsJson.h"

#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

namespace kit {
namespace {

using Json = nlohmann::json;
using Ordered = nlohmann::ordered_json;  // written in the document's own member order

// Position equals enumerator value: ReadName casts the matching index to the enum, and At casts
// the enum back to an index. "Android_6_0" at index 3 is read as the value 3, so inserting or
// reordering names without doing the same to the enum shifts every later meaning.
constexpr std::array<const char*, 12> AndroidNames = {"Any",         "Android_5_0", "Android_5_1", "Android_6_0",
                                                      "Android_7_0", "Android_7_1", "Android_8_0", "Android_8_1",
                                                      "Android_9_0", "Android_10",  "Android_11",  "Android_12"};
// Runs parallel to AndroidNames, index for index. DeviceSettingsManager searches for these texts
// inside the operating system string the device reports, so they follow that wording and not the
// names used in the JSON.
constexpr std::array<const char*, 12> AndroidTexts = {"",
                                                      "Android OS 5.0",
                                                      "Android OS 5.1",
                                                      "Android OS 6.0",
                                                      "Android OS 7.0",
                                                      "Android OS 7.1",
                                                      "Android OS 8.0",
                                                      "Android OS 8.1",
                                                      "Android OS 9.0",
                                                      "Android OS 10",
                                                      "Android OS 11",
                                                      "Android OS 12"};
constexpr std::array<const char*, 6> IosNames = {"Any", "IOS_11", "IOS_12", "IOS_13", "IOS_14", "IOS_15"};
// Parallel to IosNames in the same way: index 3 pairs "IOS_13" with "iPhone OS 13".
constexpr std::array<const char*, 6> IosTexts = {"",
                                                 "iPhone OS 11",
                                                 "iPhone OS 12",
                                                 "iPhone OS 13",
                                                 "iPhone OS 14",
                                                 "iPhone OS 15"};
constexpr std::array<const char*, 2> DeviceTypeNames = {"Android", "Ios"};

template <std::size_t N>
const char* At(const std::array<const char*, N>& table, int index) {
    // The sign is tested before the cast, since -1 as a size_t would be a huge index. An enum
    // value outside the table thus gets the fallback text instead of a read past the array; with
    // 12 names, 11 is the last index accepted.
    return index >= 0 && index < static_cast<int>(N) ? table[static_cast<std::size_t>(index)] : "";
}

// What is wrong, and where in the document ("androidSettings[1].os: ...").
struct Invalid : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Gives the wording for error messages. The default case covers both of nlohmann's integer kinds,
// signed and unsigned.
std::string Kind(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "true or false";
        case Json::value_t::string: return "a text";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        case Json::value_t::number_float: return "a fraction";
        default: return "a number";
    }
}

// The noreturn mark is what lets ReadName end with a call to this and no return statement.
[[noreturn]] void Fail(const std::string& path, const std::string& what) { throw Invalid(path + ": " + what); }

// At the top level the path is empty and the name stands alone, so no message starts with a dot.
// Deeper down, "androidSettings[1]" and "os" give "androidSettings[1].os".
std::string Member(const std::string& path, const char* name) { return path.empty() ? name : path + "." + name; }

// The member of that name, or nothing; fails when the member is there with another kind of value.
const Json* Find(const Json& object, const std::string& path, const char* name, bool (Json::*kindTest)() const,
                 const char* kindName) {
    auto it = object.find(name);
    if (it == object.end()) return nullptr;
    // A member that is present but null fails here as well; only a missing one counts as absent.
    // The kind test comes in as a member function pointer, so one lookup serves all the readers.
    if (!((*it).*kindTest)()) Fail(Member(path, name), std::string("expected ") + kindName + ", found " + Kind(*it));
    // Points into the parsed tree, which Parse keeps alive and unchanged until the reading is
    // done.
    return &*it;
}

// Leaves out untouched when the member is absent, which is how the defaults of the settings
// structs survive; callers must pass a variable that already holds its default.
void ReadBool(const Json& object, const std::string& path, const char* name, bool& out) {
    if (const Json* v = Find(object, path, name, &Json::is_boolean, "true or false")) out = v->get<bool>();
}

void ReadInt(const Json& object, const std::string& path, const char* name, int& out) {
    // Accepts both integer kinds but no fractions, so 20.0 fails. An integer too large for 64 bits
    // is stored by nlohmann as a double and is therefore rejected here as well.
    const Json* v = Find(object, path, name, &Json::is_number_integer, "a whole number");
    if (!v) return;
    // nlohmann stores a parsed 5 as unsigned and -5 as signed, so each is compared in its own
    // 64-bit type; reading a large unsigned value as signed could wrap it into range. 3000000000
    // exceeds 2147483647 and fails.
    const bool fits = v->is_number_unsigned()
                          ? v->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                          : v->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                v->get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) Fail(Member(path, name), "the number " + v->dump() + " is out of range");
    // The narrowing loses nothing, because the range was checked above.
    out = v->get<int>();
}

const Json* ReadObject(const Json& object, const std::string& path, const char* name) {
    return Find(object, path, name, &Json::is_object, "an object");
}

template <class E, std::size_t N>
E ReadName(const Json& object, const std::string& path, const char* name, const std::array<const char*, N>& names,
           const char* enumName) {
    // Unlike the other readers, this one has no default to fall back on, so an absent member is an
    // error. The comparison is exact and case-sensitive: "android" does not match "Android".
    const Json* v = Find(object, path, name, &Json::is_string, "a text");
    if (!v) Fail(Member(path, name), std::string("missing; it must name a value of ") + enumName);
    const std::string& text = v->get_ref<const std::string&>();
    for (std::size_t i = 0; i < N; ++i)
        if (text == names[i]) return static_cast<E>(i);
    Fail(Member(path, name), "\"" + text + "\" names no value of " + enumName);
}

// A missing pair keeps both defaults, and a pair with one member keeps the default of the other.
DeviceLowMemorySettings ReadPair(const Json& object, const std::string& path, const char* name) {
    DeviceLowMemorySettings pair;
    if (const Json* v = ReadObject(object, path, name)) {
        const std::string at = Member(path, name);
        ReadBool(*v, at, "lowEndDevice", pair.lowEndDevice);
        ReadBool(*v, at, "limitAds", pair.limitAds);
    }
    return pair;
}

AdsControl ReadControl(const Json& object, const char* name) {
    AdsControl control;
    // These sets sit at the top level, so the parent path is empty and the set's own name serves
    // as the path of its members.
    if (const Json* v = ReadObject(object, "", name)) {
        ReadBool(*v, name, "banner", control.banner);
        ReadBool(*v, name, "adaptiveBanner", control.adaptiveBanner);
        ReadBool(*v, name, "native", control.native);
        ReadBool(*v, name, "staticAd", control.staticAd);
        ReadBool(*v, name, "interstitialAd", control.interstitialAd);
        ReadBool(*v, name, "RewardedAd", control.RewardedAd);
        ReadBool(*v, name, "RewardedInterstitialAd", control.RewardedInterstitialAd);
        ReadBool(*v, name, "appOpenAd", control.appOpenAd);
    }
    return control;
}

DeviceHardwareSettings ReadHardware(const Json& entry, const std::string& path) {
    DeviceHardwareSettings hw;
    if (const Json* v = ReadObject(entry, path, "deviceHardware")) {
        const std::string at = Member(path, "deviceHardware");
        ReadInt(*v, at, "threshold_SystemMemory", hw.threshold_SystemMemory);
        hw.onLowMemorySettings = ReadPair(*v, at, "onLowMemorySettings");
        ReadInt(*v, at, "threshold_GraphicsMemory", hw.threshold_GraphicsMemory);
        hw.onlowGraphicsMemorySettings = ReadPair(*v, at, "onlowGraphicsMemorySettings");
        // Read for its checks: a wrong kind or range still fails the document, but the value
        // itself is replaced below. With 50 here and 35 beside the object, 35 stays; with 50 here
        // and none beside it, 20 does.
        ReadInt(*v, at, "threshold_BatteryLevel", hw.threshold_BatteryLevel);
        hw.onLowBatterySettings = ReadPair(*v, at, "onLowBatterySettings");
    }
    // The entry's own battery threshold is the one in force, its default included.
    hw.threshold_BatteryLevel = DeviceSettingsJson::DefaultEntryBatteryLevel;
    ReadInt(entry, path, "threshold_BatteryLevel", hw.threshold_BatteryLevel);
    return hw;
}

template <class Entry, class E, std::size_t N>
std::vector<Entry> ReadEntries(const Json& document, const char* name, const std::array<const char*, N>& osNames,
                               const char* enumName) {
    std::vector<Entry> entries;
    const Json* list = Find(document, "", name, &Json::is_array, "a list");
    if (!list) return entries;
    // Keeps the list's order, on which the device evaluation depends, and numbers entries from 0
    // in messages. The first bad entry ends the whole parse; entries are not skipped one by one.
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string path = std::string(name) + "[" + std::to_string(i) + "]";
        const Json& entry = (*list)[i];
        if (!entry.is_object()) Fail(path, "expected an object, found " + Kind(entry));
        Entry e;
        e.os = ReadName<E>(entry, path, "os", osNames, enumName);
        e.deviceHardware = ReadHardware(entry, path);
        entries.push_back(std::move(e));
    }
    return entries;
}

Ordered WritePair(const DeviceLowMemorySettings& pair) {
    // Each inner brace pair begins with a text, so nlohmann builds an object and not a list of
    // lists. The ordered type keeps the members in the order given here.
    return Ordered{{"lowEndDevice", pair.lowEndDevice}, {"limitAds", pair.limitAds}};
}

Ordered WriteControl(const AdsControl& c) {
    return Ordered{{"banner", c.banner},
                {"adaptiveBanner", c.adaptiveBanner},
                {"native", c.native},
                {"staticAd", c.staticAd},
                {"interstitialAd", c.interstitialAd},
                {"RewardedAd", c.RewardedAd},
                {"RewardedInterstitialAd", c.RewardedInterstitialAd},
                {"appOpenAd", c.appOpenAd}};
}

Ordered WriteEntry(const char* os, const DeviceHardwareSettings& hw) {
    Ordered hardware = {{"threshold_SystemMemory", hw.threshold_SystemMemory},
                     {"onLowMemorySettings", WritePair(hw.onLowMemorySettings)},
                     {"threshold_GraphicsMemory", hw.threshold_GraphicsMemory},
                     {"onlowGraphicsMemorySettings", WritePair(hw.onlowGraphicsMemorySettings)},
                     {"threshold_BatteryLevel", hw.threshold_BatteryLevel},
                     {"onLowBatterySettings", WritePair(hw.onLowBatterySettings)}};
    // The same threshold goes into both places. Parse lets the outer one win, so dropping it here
    // would bring every entry back with 20.
    return Ordered{{"os", os}, {"deviceHardware", std::move(hardware)}, {"threshold_BatteryLevel", hw.threshold_BatteryLevel}};
}

}  // namespace

// The pointers from these name functions refer to string literals and stay valid for the whole
// run.
const char* AndroidOSValueName(AndroidOS os) { return At(AndroidNames, static_cast<int>(os)); }
const char* IOSOSValueName(IOSOS os) { return At(IosNames, static_cast<int>(os)); }
const char* DeviceTypeValueName(DeviceType type) { return At(DeviceTypeNames, static_cast<int>(type)); }
std::string AndroidOSText(AndroidOS os) { return At(AndroidTexts, static_cast<int>(os)); }
std::string IOSOSText(IOSOS os) { return At(IosTexts, static_cast<int>(os)); }

DeviceSettingsJson::Result DeviceSettingsJson::Parse(std::string_view text) {
    Result result;
    // Only a text of length zero counts as no document; one made of blanks goes on to the parser
    // and comes back as Invalid.
    if (text.empty()) return result;
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::exception& e) {  // a syntax error, or a number too large for a double
        return Result{Result::Kind::Invalid, {}, std::string("not valid JSON: ") + e.what()};
    }
    try {
        // Without this check, find on a list or a number would come up empty and the message would
        // blame a missing "platform".
        if (!document.is_object()) throw Invalid("the document is " + Kind(document) + ", not an object");
        DeviceSettings& s = result.settings;
        s.platform = ReadName<DeviceType>(document, "", "platform", DeviceTypeNames, "DeviceType");
        s.androidSettings = ReadEntries<AndroidDevice, AndroidOS>(document, "androidSettings", AndroidNames, "AndroidOS");
        s.iosSettings = ReadEntries<IOSDevice, IOSOS>(document, "iosSettings", IosNames, "IOSOS");
        s.lowEndDeviceSettings = ReadControl(document, "lowEndDeviceSettings");
        s.limitadsettings = ReadControl(document, "limitadsettings");
        s.lowMemorySettings = ReadControl(document, "lowMemorySettings");
        // Set last, once every part has been read. A failure before this point replaces the whole
        // result, so half-filled settings never reach the caller.
        result.kind = Result::Kind::Document;
    } catch (const Invalid& e) {
        result = Result{Result::Kind::Invalid, {}, e.what()};
    }
    return result;
}

std::string DeviceSettingsJson::Write(const DeviceSettings& settings) {
    // Started explicitly as a list: a default-made value would be null, and an empty device list
    // would be written as null, which Parse rejects.
    Ordered android = Ordered::array();
    for (const AndroidDevice& d : settings.androidSettings) android.push_back(WriteEntry(AndroidOSValueName(d.os), d.deviceHardware));
    Ordered ios = Ordered::array();
    for (const IOSDevice& d : settings.iosSettings) ios.push_back(WriteEntry(IOSOSValueName(d.os), d.deviceHardware));
    Ordered document = {{"platform", DeviceTypeValueName(settings.platform)},
                     {"androidSettings", std::move(android)},
                     {"iosSettings", std::move(ios)},
                     {"lowEndDeviceSettings", WriteControl(settings.lowEndDeviceSettings)},
                     {"limitadsettings", WriteControl(settings.limitadsettings)},
                     {"lowMemorySettings", WriteControl(settings.lowMemorySettings)}};
    return document.dump();
}

}  // namespace kit
