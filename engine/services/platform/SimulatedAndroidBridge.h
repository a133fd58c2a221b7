#pragma once
#include <memory>

#include "engine/services/CallLog.h"
#include "engine/services/device/DeviceInfo.h"
#include "engine/services/platform/AndroidBridge.h"

namespace engine {

// The Android runtime as far as the installed-package scan needs it, over the device's package
// list: PlayerClass.currentActivity -> getPackageManager() -> getInstalledPackages(int flags) ->
// a list with size() and get(int index) -> package records with the text fields packageName and
// versionName. The list is taken when getInstalledPackages is called. Anything else throws
// JavaException as the runtime would. Every call is recorded.
class SimulatedAndroidBridge : public AndroidBridge {
public:
    // device must outlive the bridge and every object it hands out.
    explicit SimulatedAndroidBridge(const DeviceInfo& device);

    JavaValue GetStatic(std::string_view className, std::string_view field) override;
    const CallLog& Calls() const { return *calls; }

private:
    const DeviceInfo& device;
    std::shared_ptr<CallLog> calls;
    JavaRef activity;
};

}  // namespace engine
