/*
 * Collects facts about a Linux machine from uname, the locale variables and files under /proc and
 * /sys. Files are opened through Under, which places them below a replaceable root, and a file
 * that is absent or unreadable leads to a fallback value instead of an error. Nothing is cached:
 * Read calls each probe once to fill a record, while a probe called on its own looks at the
 * machine again.
 */
#include "engine/services/device/MachineProbe.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>

namespace engine {
namespace {
std::mutex rootMutex;
std::filesystem::path rootPath = "/";

// Returns a copy, so the lock is not held while files are being read.
std::filesystem::path Root() {
    std::lock_guard lock(rootMutex);
    return rootPath;
}

// The leading slash has to go, since joining an absolute path would discard the root: with root
// /tmp/tree, /proc/meminfo becomes /tmp/tree/proc/meminfo.
std::filesystem::path Under(std::string_view path) { return Root() / std::filesystem::path(path).relative_path(); }

std::string Trim(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A file that cannot be opened leaves the line empty, so callers see "" both for that and for a
// blank line.
std::string ReadFirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return Trim(line);
}

std::string OsReleaseName() {
    std::ifstream in(Under("/etc/os-release"));
    std::string line;
    while (std::getline(in, line)) {
        // Searching backwards from position 0 can match only at the start of the line; the prefix
        // is 12 characters long, which is what substr skips below.
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        std::string value = line.substr(12);
        value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
        return Trim(value);
    }
    return "";
}
}  // namespace

// An empty path brings back the real root.
void MachineProbe::SetRootForTesting(const std::filesystem::path& root) {
    std::lock_guard lock(rootMutex);
    rootPath = root.empty() ? std::filesystem::path("/") : root;
}

// The kernel's name and release come from uname and do not follow the test root; the
// distribution's name does. When uname fails the text starts with plain "Linux" and gets no
// "64bit".
std::string MachineProbe::OperatingSystem() {
    utsname names{};
    std::string kernel = "Linux";
    std::string machine;
    if (uname(&names) == 0) {
        kernel = std::string(names.sysname) + " " + names.release;
        machine = names.machine;
    }
    std::string text = kernel;
    if (const std::string distro = OsReleaseName(); !distro.empty()) text += " " + distro;
    if (machine == "x86_64" || machine == "aarch64") text += " 64bit";
    return text;
}

std::string MachineProbe::DeviceModel() {
    const std::string model = ReadFirstLine(Under("/sys/devices/virtual/dmi/id/product_name"));
    return model.empty() ? "PC" : model;
}

int MachineProbe::SystemMemoryMB() {
    std::ifstream in(Under("/proc/meminfo"));
    std::string key;
    long long kilobytes = 0;
    std::string unit;
    // Each line is taken as key, number and unit, and the loop ends at the first that does not
    // fit. The figure is in kilobytes: 16384000 gives 16000 MB.
    while (in >> key >> kilobytes >> unit)
        if (key == "MemTotal:") return static_cast<int>(kilobytes / 1024);
    return 0;
}

int MachineProbe::GraphicsMemoryMB() {
    std::error_code error;
    const auto drm = Under("/sys/class/drm");
    long long best = 0;
    // With the error_code a missing directory gives an empty loop instead of an exception. Entries
    // without the memory file are passed over, and the largest card counts: 8589934592 bytes
    // become 8192 MB.
    for (const auto& entry : std::filesystem::directory_iterator(drm, error)) {
        std::ifstream in(entry.path() / "device" / "mem_info_vram_total");
        long long bytes = 0;
        if (in >> bytes) best = std::max(best, bytes);
    }
    if (best > 0) return static_cast<int>(best / (1024 * 1024));
    return SystemMemoryMB();
}

float MachineProbe::BatteryLevel() {
    std::error_code error;
    std::vector<std::filesystem::path> supplies;
    for (const auto& entry : std::filesystem::directory_iterator(Under("/sys/class/power_supply"), error))
        supplies.push_back(entry.path());
    // Directory order is unspecified; sorting makes the same battery come first on every call.
    std::sort(supplies.begin(), supplies.end());
    for (const auto& supply : supplies) {
        if (ReadFirstLine(supply / "type") != "Battery") continue;
        std::ifstream in(supply / "capacity");
        int percent = 0;
        // A battery whose capacity cannot be read is passed over for the next one. A reading of 87
        // gives 0.87.
        if (in >> percent) return static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
    }
    return -1;
}

// Looks for a default route in the IPv4 table, then in the IPv6 one, so a machine with only IPv6
// still counts as connected. The carrier value is never returned from here.
NetworkReachability MachineProbe::InternetReachability() {
    {
        // Iface Destination Gateway Flags ... ; a destination of 00000000 is the default route.
        std::ifstream in(Under("/proc/net/route"));
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string iface, destination;
            if (fields >> iface >> destination && iface != "lo" && destination == "00000000")
                return NetworkReachability::ReachableViaLocalAreaNetwork;
        }
    }
    // dest prefix-length source source-length next-hop metric refs use flags iface
    std::ifstream in(Under("/proc/net/ipv6_route"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string destination, length, source, sourceLength, hop, metric, refs, use, flags, iface;
        if (!(fields >> destination >> length >> source >> sourceLength >> hop >> metric >> refs >> use >> flags >> iface))
            continue;
        // The prefix length must be zero too, because an all-zero destination with a longer prefix
        // is not the default route.
        if (iface != "lo" && length == "00" && destination == std::string(32, '0'))
            return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    return NetworkReachability::NotReachable;
}

// The first variable that is set and not empty decides, even when it says C: the later ones are
// then not asked. Encoding and modifier are cut off, so "de_DE.UTF-8" becomes "de-DE".
std::string MachineProbe::CultureName() {
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string culture(value);
        culture = culture.substr(0, culture.find_first_of(".@"));
        if (culture == "C" || culture == "POSIX") return "";
        std::replace(culture.begin(), culture.end(), '_', '-');
        return culture;
    }
    return "";
}

DeviceFacts MachineProbe::Read() {
    DeviceFacts facts;
    facts.operatingSystem = OperatingSystem();
    facts.deviceModel = DeviceModel();
    facts.systemMemoryMB = SystemMemoryMB();
    facts.graphicsMemoryMB = GraphicsMemoryMB();
    facts.batteryLevel = BatteryLevel();
    facts.internetReachability = InternetReachability();
    facts.cultureName = CultureName();
    return facts;
}

}  // namespace engine
