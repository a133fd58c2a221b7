#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/services/device/DeviceFacts.h"

namespace engine {

// A device profile: a JSON file (under assets/devices/) that makes device information look
// like a given phone. Members: "name", "operatingSystem", "deviceModel", "systemMemoryMB",
// "graphicsMemoryMB", "batteryLevel" (0..1, or -1 for unknown), "screen" {"width", "height",
// "dpi", "orientation", "safeArea" {"x", "y", "width", "height"}}, "internetReachability",
// "culture", "installedPackages". The first four numbers' and text's members are required; the
// rest take DeviceFacts' defaults (the safe area: the whole screen).
class DeviceProfile {
public:
    // The profile's facts, or nothing when the file cannot be read, is not valid JSON, lacks a
    // required member, has one of the wrong type or range, or has a member this format does not
    // know; each problem is logged as "device profile <file>: <problem>".
    static std::optional<DeviceFacts> Load(const std::filesystem::path& file);
    // The same for a document in text; source names it in the log lines.
    static std::optional<DeviceFacts> Parse(std::string_view text, std::string_view source);
};

}  // namespace engine
