#pragma once
#include <string>
#include <string_view>

#include "kit/DeviceSettings.h"

namespace kit {

// The device-settings JSON: one object with "platform", "androidSettings" and "iosSettings"
// (device entries {"os", "deviceHardware", "threshold_BatteryLevel"}), and the switch sets
// "lowEndDeviceSettings", "limitadsettings" and "lowMemorySettings". Members are matched by exact
// name; an absent member keeps its default, an absent list is empty; members this format does
// not name are ignored. An entry's "threshold_BatteryLevel" (20 when absent) replaces the one in
// its "deviceHardware".
class DeviceSettingsJson {
public:
    struct Result {
        enum class Kind {
            Document,    // settings holds the document
            NoDocument,  // the text is empty
            Invalid,     // error says what is wrong and where
        };
        Kind kind = Kind::NoDocument;
        DeviceSettings settings;
        std::string error;
    };

    static constexpr int DefaultEntryBatteryLevel = 20;  // percent

    // Reads text as a whole: a text that is not valid JSON, lacks "platform" or an entry's "os",
    // names a value no enumeration has, or holds a member of the wrong type or range is Invalid.
    static Result Parse(std::string_view text);
    // settings as a compact document; each entry's battery threshold is written inside and beside
    // "deviceHardware".
    static std::string Write(const DeviceSettings& settings);
};

}  // namespace kit
