/*
 * Answers device questions from one DeviceFacts record, filled at construction from this machine
 * or handed in ready-made. One mutex guards the record, the application data and the overrides,
 * and getters return copies, so callers hold no reference into guarded state. Battery and
 * reachability go through an override first, then a fresh probe or the record; the other setters
 * write into the record itself.
 */
#include "engine/services/device/SimulatedDeviceInfo.h"

#include "engine/core/Log.h"
#include "engine/services/device/DeviceProfile.h"
#include "engine/services/device/MachineProbe.h"

namespace engine {

// Probes the machine once, here. Apart from battery and reachability, later changes on the
// machine, such as another locale, are not picked up.
SimulatedDeviceInfo::SimulatedDeviceInfo(ApplicationInfo application)
    : facts(MachineProbe::Read()), application(std::move(application)), machine(true) {}

// The machine flag keeps its default of false, so battery and reachability come from the given
// facts as well.
SimulatedDeviceInfo::SimulatedDeviceInfo(DeviceFacts facts, ApplicationInfo application)
    : facts(std::move(facts)), application(std::move(application)) {}

// The caller gets an object in either case, and FromMachine tells which source it has. Load has
// already logged the separate problems when the line below is written.
std::unique_ptr<SimulatedDeviceInfo> SimulatedDeviceInfo::FromProfile(const std::filesystem::path& file,
                                                                      ApplicationInfo application) {
    if (auto facts = DeviceProfile::Load(file))
        return std::make_unique<SimulatedDeviceInfo>(std::move(*facts), std::move(application));
    Log::Error("device profile " + file.string() + " not used: this machine's own information serves");
    return std::make_unique<SimulatedDeviceInfo>(std::move(application));
}

std::string SimulatedDeviceInfo::ProfileName() const {
    std::lock_guard lock(mutex);
    return facts.profileName;
}

std::string SimulatedDeviceInfo::OperatingSystem() const {
    std::lock_guard lock(mutex);
    return facts.operatingSystem;
}

std::string SimulatedDeviceInfo::DeviceModel() const {
    std::lock_guard lock(mutex);
    return facts.deviceModel;
}

int SimulatedDeviceInfo::SystemMemorySize() const {
    std::lock_guard lock(mutex);
    return facts.systemMemoryMB;
}

int SimulatedDeviceInfo::GraphicsMemorySize() const {
    std::lock_guard lock(mutex);
    return facts.graphicsMemoryMB;
}

// The override is an optional because -1 is a valid level: setting -1 simulates a device that
// cannot tell, which differs from no override. On this machine the files are read with the mutex
// held, so other getters wait for that read.
float SimulatedDeviceInfo::BatteryLevel() const {
    std::lock_guard lock(mutex);
    if (batteryOverride) return *batteryOverride;
    return machine ? MachineProbe::BatteryLevel() : facts.batteryLevel;
}

int SimulatedDeviceInfo::ScreenWidth() const {
    std::lock_guard lock(mutex);
    return facts.screenWidth;
}

int SimulatedDeviceInfo::ScreenHeight() const {
    std::lock_guard lock(mutex);
    return facts.screenHeight;
}

float SimulatedDeviceInfo::Dpi() const {
    std::lock_guard lock(mutex);
    return facts.dpi;
}

ScreenOrientation SimulatedDeviceInfo::Orientation() const {
    std::lock_guard lock(mutex);
    return facts.orientation;
}

ScreenRect SimulatedDeviceInfo::SafeArea() const {
    std::lock_guard lock(mutex);
    return facts.safeArea;
}

// Same order as BatteryLevel: override, then live probe, then record.
NetworkReachability SimulatedDeviceInfo::InternetReachability() const {
    std::lock_guard lock(mutex);
    if (reachabilityOverride) return *reachabilityOverride;
    return machine ? MachineProbe::InternetReachability() : facts.internetReachability;
}

std::string SimulatedDeviceInfo::CultureName() const {
    std::lock_guard lock(mutex);
    return facts.cultureName;
}

ApplicationInfo SimulatedDeviceInfo::Application() const {
    std::lock_guard lock(mutex);
    return application;
}

std::vector<std::string> SimulatedDeviceInfo::InstalledPackages() const {
    std::lock_guard lock(mutex);
    return facts.installedPackages;
}

// Kept apart from the facts, since on this machine the record's level is not consulted. There is
// no way to withdraw the override; it holds for the object's life.
void SimulatedDeviceInfo::SetBatteryLevel(float level) {
    std::lock_guard lock(mutex);
    batteryOverride = level;
}

void SimulatedDeviceInfo::SetInternetReachability(NetworkReachability reachability) {
    std::lock_guard lock(mutex);
    reachabilityOverride = reachability;
}

// Overwrites the safe area, so SetSafeArea has to be called after this, not before: a size of 1920
// by 1080 leaves the area at 0, 0, 1920, 1080. The orientation stays as it was, even if width and
// height swap.
void SimulatedDeviceInfo::SetScreen(int width, int height, float dpi) {
    std::lock_guard lock(mutex);
    facts.screenWidth = width;
    facts.screenHeight = height;
    facts.dpi = dpi;
    facts.safeArea = ScreenRect{0, 0, static_cast<float>(width), static_cast<float>(height)};
}

void SimulatedDeviceInfo::SetOrientation(ScreenOrientation orientation) {
    std::lock_guard lock(mutex);
    facts.orientation = orientation;
}

void SimulatedDeviceInfo::SetSafeArea(ScreenRect area) {
    std::lock_guard lock(mutex);
    facts.safeArea = area;
}

// Replaces the whole list; nothing is merged with the packages of a profile.
void SimulatedDeviceInfo::SetInstalledPackages(std::vector<std::string> packages) {
    std::lock_guard lock(mutex);
    facts.installedPackages = std::move(packages);
}

}  // namespace engine
