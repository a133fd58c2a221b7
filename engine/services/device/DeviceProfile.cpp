/*
 * Turns a device profile's JSON into DeviceFacts. Load and Parse differ only in where the text
 * comes from; both hand the document to Read, which checks and converts it member by member.
 * Problems gather in the one ConfigReader passed along, so a profile with several mistakes has
 * them logged together, and a single problem is enough to withhold the facts.
 */
#include "engine/services/device/DeviceProfile.h"

#include <algorithm>
#include <array>

#include "engine/services/ConfigReader.h"

namespace engine {
namespace {
// A member that Read starts to read needs its name here too, or profiles that use it are refused
// as having an unknown member.
constexpr std::array<std::string_view, 10> knownMembers = {
    "name",          "operatingSystem", "deviceModel", "systemMemoryMB", "graphicsMemoryMB",
    "batteryLevel",  "screen",          "internetReachability", "culture", "installedPackages"};
constexpr std::array<std::string_view, 5> screenMembers = {"width", "height", "dpi", "orientation", "safeArea"};
constexpr std::array<std::string_view, 4> rectMembers = {"x", "y", "width", "height"};

// Without this check a misspelled optional member would go unnoticed and its default would be
// used. N is deduced, so one function serves the three lists of different lengths.
template <std::size_t N>
void CheckMembers(ConfigReader& reader, const nlohmann::json& object, const std::array<std::string_view, N>& known,
                  std::string_view where) {
    for (const auto& [key, value] : object.items())
        if (std::find(known.begin(), known.end(), key) == known.end())
            reader.Problem("unknown member " + ConfigReader::Path(where, key));
}

// A null value counts as missing. The contains test must come first, as a const JSON object may
// not be indexed with an absent key.
void Require(ConfigReader& reader, const nlohmann::json& object, std::string_view key) {
    if (!object.contains(key) || object[std::string(key)].is_null())
        reader.Problem("required member " + std::string(key) + " is missing");
}

std::optional<DeviceFacts> Read(ConfigReader& reader, const nlohmann::json& document) {
    CheckMembers(reader, document, knownMembers, "");
    for (const auto key : {"operatingSystem", "systemMemoryMB", "graphicsMemoryMB", "batteryLevel"})
        Require(reader, document, key);

    DeviceFacts facts;
    facts.profileName = reader.Text(document, "name", "");
    facts.operatingSystem = reader.Text(document, "operatingSystem", "");
    facts.deviceModel = reader.Text(document, "deviceModel", "");
    // The upper bound, 1 << 24 = 16777216 MB, keeps the value well inside an int before the cast.
    facts.systemMemoryMB = static_cast<int>(reader.Integer(document, "systemMemoryMB", 0, 0, 1 << 24));
    facts.graphicsMemoryMB = static_cast<int>(reader.Integer(document, "graphicsMemoryMB", 0, 0, 1 << 24));
    facts.batteryLevel = static_cast<float>(reader.Number(document, "batteryLevel", -1, -1, 1));
    // The range given to Number runs from -1 to 1, so -0.5 passes there and is refused here; below
    // zero only -1 itself is accepted.
    if (facts.batteryLevel < 0 && facts.batteryLevel != -1) reader.Problem("batteryLevel must be from 0 to 1, or -1");
    if (const auto* screen = reader.Object(document, "screen")) {
        CheckMembers(reader, *screen, screenMembers, "screen");
        facts.screenWidth = static_cast<int>(reader.Integer(*screen, "width", facts.screenWidth, 1, 100000, "screen"));
        facts.screenHeight = static_cast<int>(reader.Integer(*screen, "height", facts.screenHeight, 1, 100000, "screen"));
        facts.dpi = static_cast<float>(reader.Number(*screen, "dpi", facts.dpi, 1, 10000, "screen"));
        // The names stand in the order of the enum's values because the result is cast straight to
        // it: LandscapeLeft is at position 3 and has the value 3.
        facts.orientation = static_cast<ScreenOrientation>(reader.Choice(
            *screen, "orientation", {"Unknown", "Portrait", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight"},
            static_cast<int>(facts.orientation), "screen"));
        // Set from the size just read, before the optional safeArea object, so that members absent
        // from that object fall back to the whole screen.
        facts.safeArea = ScreenRect{0, 0, static_cast<float>(facts.screenWidth), static_cast<float>(facts.screenHeight)};
        if (const auto* area = reader.Object(*screen, "safeArea", "screen")) {
            CheckMembers(reader, *area, rectMembers, "screen.safeArea");
            auto& rect = facts.safeArea;
            rect.x = static_cast<float>(reader.Number(*area, "x", rect.x, 0, facts.screenWidth, "screen.safeArea"));
            rect.y = static_cast<float>(reader.Number(*area, "y", rect.y, 0, facts.screenHeight, "screen.safeArea"));
            // The limit depends on rect.x, so x has to be read first: on a screen 2400 wide with x
            // = 100, width may be at most 2300.
            rect.width = static_cast<float>(
                reader.Number(*area, "width", rect.width, 0, facts.screenWidth - rect.x, "screen.safeArea"));
            rect.height = static_cast<float>(
                reader.Number(*area, "height", rect.height, 0, facts.screenHeight - rect.y, "screen.safeArea"));
        }
    } else {
        facts.safeArea = ScreenRect{0, 0, static_cast<float>(facts.screenWidth), static_cast<float>(facts.screenHeight)};
    }
    // A profile without this member counts as being on carrier data, unlike a plain DeviceFacts,
    // which starts as NotReachable. The order of the names follows the enum's values here as well.
    facts.internetReachability = static_cast<NetworkReachability>(reader.Choice(
        document, "internetReachability",
        {"NotReachable", "ReachableViaCarrierDataNetwork", "ReachableViaLocalAreaNetwork"},
        static_cast<int>(NetworkReachability::ReachableViaCarrierDataNetwork)));
    facts.cultureName = reader.Text(document, "culture", "");
    facts.installedPackages = reader.Texts(document, "installedPackages", {});
    // Asked only after the last member, so that one load reports the problems of the whole
    // document.
    if (!reader.Ok()) return std::nullopt;
    return facts;
}
}  // namespace

std::optional<DeviceFacts> DeviceProfile::Load(const std::filesystem::path& file) {
    ConfigReader reader(file.string());
    auto document = reader.Load(file);
    std::optional<DeviceFacts> facts;
    if (document) facts = Read(reader, *document);
    reader.LogProblems("device profile");
    return facts;
}

std::optional<DeviceFacts> DeviceProfile::Parse(std::string_view text, std::string_view source) {
    ConfigReader reader{std::string(source)};
    auto document = reader.Parse(text);
    std::optional<DeviceFacts> facts;
    // Read looks members up by key, so an array or a bare number at the top level is turned away
    // before it.
    if (document && !document->is_object()) reader.Problem("must hold one JSON object");
    else if (document) facts = Read(reader, *document);
    reader.LogProblems("device profile");
    return facts;
}

}  // namespace engine
