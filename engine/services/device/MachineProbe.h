#pragma once
#include <filesystem>

#include "engine/services/device/DeviceFacts.h"

namespace engine {

// Reads device facts from this machine (/proc, /sys, uname, the locale variables). The screen
// keeps DeviceFacts' defaults: the window tells its own size. No installed packages.
class MachineProbe {
public:
    static DeviceFacts Read();

    static std::string OperatingSystem();
    static std::string DeviceModel();
    static int SystemMemoryMB();     // MemTotal of /proc/meminfo; 0 when unreadable
    // Dedicated video memory where the driver reports it; otherwise the system memory, which is
    // what a software renderer draws from.
    static int GraphicsMemoryMB();
    static float BatteryLevel();     // the first battery's capacity / 100; -1 without one
    // A default route on an interface other than loopback counts as the local-area network.
    static NetworkReachability InternetReachability();
    static std::string CultureName();  // from LC_ALL, LC_NUMERIC or LANG; empty for C/POSIX

    // The files read, for tests on fixture trees: the root replaces "/".
    static void SetRootForTesting(const std::filesystem::path& root);
};

}  // namespace engine
