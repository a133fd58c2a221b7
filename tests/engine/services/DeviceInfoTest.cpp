#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "ServicesTestSupport.h"
#include "engine/core/Log.h"
#include "engine/services/device/DeviceProfile.h"
#include "engine/services/device/MachineProbe.h"
#include "engine/services/device/MallocGarbageCollector.h"
#include "engine/services/device/SimulatedDeviceInfo.h"

namespace engine {
namespace {

using servicestest::Asset;
using servicestest::TempFolder;

TEST(DeviceInfoTest, EachShippedProfileLooksLikeItsPhone) {
    struct Case {
        const char* file;
        const char* osText;  // what device tiering looks for
        int memory, graphics;
        float battery;
        NetworkReachability reachability;
        const char* culture;
        std::size_t packages;
    };
    const std::vector<Case> cases = {
        {"devices/low_end_phone.json", "Android OS 8.1", 1843, 256, 0.64f,
         NetworkReachability::ReachableViaCarrierDataNetwork, "en-US", 4},
        {"devices/mid_range_phone.json", "Android OS 12", 5632, 1024, 0.8f,
         NetworkReachability::ReachableViaLocalAreaNetwork, "de-DE", 5},
        {"devices/low_battery_phone.json", "Android OS 11", 3712, 768, 0.12f,
         NetworkReachability::ReachableViaCarrierDataNetwork, "en-GB", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The capture has to exist before the profile is loaded, since the empty log is what shows
        // that the file was accepted without complaint.
        LogCapture log;
        auto device = SimulatedDeviceInfo::FromProfile(Asset(c.file));
        EXPECT_TRUE(log.Texts().empty()) << ::testing::PrintToString(log.Texts());
        EXPECT_FALSE(device->FromMachine());
        EXPECT_FALSE(device->ProfileName().empty());
        EXPECT_NE(device->OperatingSystem().find(c.osText), std::string::npos) << device->OperatingSystem();
        EXPECT_EQ(device->SystemMemorySize(), c.memory);
        EXPECT_EQ(device->GraphicsMemorySize(), c.graphics);
        EXPECT_FLOAT_EQ(device->BatteryLevel(), c.battery);
        EXPECT_EQ(device->InternetReachability(), c.reachability);
        EXPECT_EQ(device->CultureName(), c.culture);
        EXPECT_EQ(device->InstalledPackages().size(), c.packages);
        EXPECT_EQ(device->Orientation(), ScreenOrientation::LandscapeLeft);
        EXPECT_GT(device->ScreenWidth(), device->ScreenHeight());
        // The safe area is given by its left edge and width, so their sum is its right edge, which
        // may touch the screen's edge but not pass it.
        EXPECT_LE(device->SafeArea().x + device->SafeArea().width, static_cast<float>(device->ScreenWidth()));
        EXPECT_GT(device->Dpi(), 200);
    }
}

TEST(DeviceInfoTest, ABadProfileIsNamedWithItsProblemAndTheMachineServes) {
    // The four required members without the enclosing braces, so that a case can append one bad
    // member and close the object itself. What is then reported can only come from the addition.
    const std::string good = R"("operatingSystem": "Android OS 9", "systemMemoryMB": 2048, "graphicsMemoryMB": 512, "batteryLevel": 0.5)";
    // Each text breaks one rule. A battery level of 1.5 fails the outer range, while -0.5 lies
    // inside it and is refused separately, because -1 is the one negative value allowed. The
    // member systemMemoryMb differs from the real name only in the case of its last letter and
    // must still be reported as unknown. The safe area's limit of 100 comes from the screen width
    // in the same profile.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{ \"operatingSystem\": ", "not valid JSON"},
        {"[]", "must hold one JSON object"},
        {R"({"operatingSystem": "Android OS 9", "graphicsMemoryMB": 512, "batteryLevel": 0.5})",
         "required member systemMemoryMB is missing"},
        {R"({"operatingSystem": "Android OS 9", "systemMemoryMB": "lots", "graphicsMemoryMB": 512, "batteryLevel": 0.5})",
         "systemMemoryMB must be a whole number"},
        {"{" + good + R"(, "systemMemoryMb": 4096})", "unknown member systemMemoryMb"},
        {R"({"operatingSystem": "Android OS 9", "systemMemoryMB": 2048, "graphicsMemoryMB": 512, "batteryLevel": 1.5})",
         "batteryLevel must be from -1 to 1"},
        {R"({"operatingSystem": "Android OS 9", "systemMemoryMB": 2048, "graphicsMemoryMB": 512, "batteryLevel": -0.5})",
         "batteryLevel must be from 0 to 1, or -1"},
        {"{" + good + R"(, "screen": {"orientation": "Sideways"}})", "screen.orientation must be one of"},
        {"{" + good + R"(, "screen": {"width": 100, "height": 50, "safeArea": {"width": 200}}})",
         "screen.safeArea.width must be from 0 to 100"},
        {"{" + good + R"(, "internetReachability": "Wifi"})", "internetReachability must be one of"},
        {"{" + good + R"(, "installedPackages": ["a", 3]})", "installedPackages must be a list of texts"},
    };
    TempFolder folder;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [text, problem] = cases[i];
        SCOPED_TRACE(text);
        // The index gives each case its own file, and since the expected messages hold the path, a
        // message can be tied to its case.
        const auto file = folder.Write("profile" + std::to_string(i) + ".json", text);
        LogCapture log;
        auto device = SimulatedDeviceInfo::FromProfile(file);
        // A refused profile still yields a usable device; callers get no null and can tell the
        // difference by this flag.
        EXPECT_TRUE(device->FromMachine());
        EXPECT_TRUE(log.ContainsPart("device profile " + file.string() + ": " + problem))
            << ::testing::PrintToString(log.Texts());
        EXPECT_TRUE(log.Contains("device profile " + file.string() + " not used: this machine's own information serves"));
    }
    // A file that is not there takes the same way out as a broken one, with its own wording in the
    // log.
    LogCapture log;
    auto device = SimulatedDeviceInfo::FromProfile(folder.Path() / "missing.json");
    EXPECT_TRUE(device->FromMachine());
    EXPECT_TRUE(log.Contains("device profile " + (folder.Path() / "missing.json").string() + ": cannot be read"));
}

TEST(DeviceInfoTest, AMinimalProfileTakesTheDefaultsForTheRest) {
    auto facts = DeviceProfile::Parse(
        R"({"operatingSystem": "Android OS 10", "systemMemoryMB": 3000, "graphicsMemoryMB": 1024, "batteryLevel": -1})", "min");
    ASSERT_TRUE(facts);
    // A battery level of -1 is a legal profile value and comes through unchanged, the same value
    // that the machine probe gives when it finds no battery.
    EXPECT_EQ(facts->batteryLevel, -1);
    EXPECT_EQ(facts->internetReachability, NetworkReachability::ReachableViaCarrierDataNetwork);
    // Neither a screen nor a safe area is given, so the default safe area covers the whole default
    // screen of 1280 by 720.
    EXPECT_EQ(facts->safeArea, (ScreenRect{0, 0, 1280, 720}));
    EXPECT_TRUE(facts->installedPackages.empty());
    EXPECT_EQ(facts->cultureName, "");
}

// Gives each test its own folder of imitation system files. A test writes its files there and then
// makes the folder the probe's root.
class MachineProbeTest : public ::testing::Test {
protected:
    // TearDown runs before the fixture's members are destroyed, so the probe stops looking at the
    // folder before the folder object goes. Without the reset, later tests in the same process
    // would go on reading from it.
    void TearDown() override { MachineProbe::SetRootForTesting({}); }
    TempFolder root;
};

TEST_F(MachineProbeTest, ReadsMemoryBatteryGraphicsAndRoutesFromTheSystemFiles) {
    // The file counts in kB and the probe answers in MB: 8048640 / 1024 = 7860.
    root.Write("proc/meminfo", "MemTotal:        8048640 kB\nMemFree:         1000000 kB\n");
    // The loopback line has an all-zero destination, as a default route has, yet must not count.
    // The eth0 line leads only to its own subnet, so the machine is still unreachable.
    root.Write("proc/net/route",
               "Iface\tDestination\tGateway\tFlags\n"
               "lo\t00000000\t00000000\t0001\n"
               "eth0\t0000A8C0\t00000000\t0001\n");
    // The mains adapter is listed beside the battery and has no capacity file, so the probe must
    // choose the supply by its type.
    root.Write("sys/class/power_supply/AC/type", "Mains\n");
    root.Write("sys/class/power_supply/BAT0/type", "Battery\n");
    root.Write("sys/class/power_supply/BAT0/capacity", "37\n");
    root.Write("sys/devices/virtual/dmi/id/product_name", "Workstation 9\n");
    root.Write("etc/os-release", "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    MachineProbe::SetRootForTesting(root.Path());

    EXPECT_EQ(MachineProbe::SystemMemoryMB(), 7860);
    EXPECT_EQ(MachineProbe::GraphicsMemoryMB(), 7860) << "no dedicated memory: the shared system memory";
    EXPECT_FLOAT_EQ(MachineProbe::BatteryLevel(), 0.37f);
    EXPECT_EQ(MachineProbe::DeviceModel(), "Workstation 9");
    EXPECT_NE(MachineProbe::OperatingSystem().find("Debian GNU/Linux 12 (bookworm)"), std::string::npos);
    EXPECT_EQ(MachineProbe::InternetReachability(), NetworkReachability::NotReachable)
        << "a route to the local subnet only is no way to the internet";

    // Now eth0 has a default route. The root is not set again: the probe reads the files at each
    // question, so rewriting them is enough.
    root.Write("proc/net/route", "Iface\tDestination\tGateway\tFlags\neth0\t00000000\t0102A8C0\t0003\n");
    // This figure is in bytes: 4294967296 / 1024 / 1024 = 4096 MB. Once dedicated memory is found
    // it replaces the shared system memory reported above.
    root.Write("sys/class/drm/card0/device/mem_info_vram_total", "4294967296\n");
    EXPECT_EQ(MachineProbe::InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(MachineProbe::GraphicsMemoryMB(), 4096);

    // Only the mains adapter is left, and that must read as no battery (-1), not as an empty one
    // (0).
    std::filesystem::remove_all(root.Path() / "sys/class/power_supply/BAT0");
    EXPECT_EQ(MachineProbe::BatteryLevel(), -1);
    // With the IPv4 table down to its header, only the IPv6 default route below can make the
    // machine reachable, which shows that both tables are consulted.
    root.Write("proc/net/route", "Iface\tDestination\n");
    root.Write("proc/net/ipv6_route",
               "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
               "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n");
    EXPECT_EQ(MachineProbe::InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST_F(MachineProbeTest, MachineDeviceInfoReadsLiveAndSettersOverride) {
    root.Write("proc/meminfo", "MemTotal: 2097152 kB\n");
    root.Write("proc/net/route", "Iface\tDestination\neth0\t00000000\n");
    MachineProbe::SetRootForTesting(root.Path());
    // Built without facts, the device asks the probe. The root was set first, so its answers come
    // from the folder: 2097152 kB / 1024 = 2048 MB.
    SimulatedDeviceInfo device;
    EXPECT_TRUE(device.FromMachine());
    EXPECT_EQ(device.SystemMemorySize(), 2048);
    EXPECT_EQ(device.InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    root.Write("proc/net/route", "Iface\tDestination\n");
    EXPECT_EQ(device.InternetReachability(), NetworkReachability::NotReachable) << "read again at each question";

    // The route file still says there is no way out, so the carrier answer below can only come
    // from the setter, which outranks the live reading.
    device.SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    device.SetBatteryLevel(0.05f);
    device.SetScreen(1920, 1080, 440);
    EXPECT_EQ(device.InternetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_FLOAT_EQ(device.BatteryLevel(), 0.05f);
    // Setting the screen also sets the safe area to the full new size.
    EXPECT_EQ(device.SafeArea(), (ScreenRect{0, 0, 1920, 1080}));
    EXPECT_EQ(device.Application().version, "1.0");
}

TEST(DeviceInfoTest, TheLowMemoryEventReachesItsHandlersAndOneMayLeaveWhileRaised) {
    SimulatedDeviceInfo device(DeviceFacts{});
    int first = 0, second = 0;
    // Declared ahead of the handler because the handler captures it by reference. It receives its
    // value when Add returns, which is before the first warning is raised.
    int firstId = 0;
    firstId = device.LowMemory().Add([&] {
        ++first;
        device.LowMemory().Remove(firstId);  // handles one warning, as the ad controller does
    });
    device.LowMemory().Add([&] { ++second; });
    // During the first warning the first handler removes itself, and the second must still be
    // called in that same round. The next warning finds only the second, hence counts of 1 and 2.
    device.RaiseLowMemory();
    device.RaiseLowMemory();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST(GarbageCollectorTest, ModeRequestsAndHeapSize) {
    // The argument is the time slice for incremental collection, in nanoseconds: 2.5 milliseconds.
    MallocGarbageCollector collector(2'500'000);
    EXPECT_EQ(collector.Mode(), GcMode::Enabled);
    collector.SetMode(GcMode::Disabled);
    EXPECT_EQ(collector.Mode(), GcMode::Disabled);
    collector.Collect(0);
    collector.Collect(GarbageCollector::FullCollection);
    EXPECT_EQ(collector.CollectCount(), 2);
    EXPECT_EQ(collector.LastCollectGeneration(), GarbageCollector::FullCollection);
    EXPECT_EQ(collector.IncrementalTimeSliceNanoseconds(), 2'500'000u);
    // Integer division turns 2500000 ns into a budget of 2 ms, the value read back below. The
    // false result does not mean the request was lost, for it is still counted.
    EXPECT_FALSE(collector.CollectIncremental(collector.IncrementalTimeSliceNanoseconds() / 1'000'000));
    EXPECT_EQ(collector.IncrementalCount(), 1);
    EXPECT_EQ(collector.LastIncrementalBudget(), 2u);
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer's allocator keeps the C heap's statistics to itself";
#else
    const auto before = collector.HeapSizeInUse();
    constexpr std::size_t block = 16u << 20;
    auto memory = std::make_unique<char[]>(block);
    std::memset(memory.get(), 1, block);
    // At least the block's 16 MiB must show up; an exact figure would not hold, as the allocator
    // adds its own overhead.
    EXPECT_GE(collector.HeapSizeInUse(), before + static_cast<std::int64_t>(block));
    memory.reset();
    // Only a drop below the grown level is asked for, since a return to the exact starting figure
    // cannot be relied on.
    EXPECT_LT(collector.HeapSizeInUse(), before + static_cast<std::int64_t>(block));
#endif
}

// The sampled figure is taken off the caller's thread; it follows the heap within a few samples,
// and the sampler stops with its collector.
TEST(GarbageCollectorTest, TheRecentHeapSizeFollowsTheHeapWithinAFewSamples) {
    MallocGarbageCollector collector;
    const auto before = collector.RecentHeapSizeInUse();
    // Taken right after the first sampled figure, so that the two can be compared before the large
    // block changes the heap.
    [[maybe_unused]] const auto exact = collector.HeapSizeInUse();  // unread under sanitizers
    constexpr std::size_t block = 32u << 20;
    auto memory = std::make_unique<char[]>(block);
    std::memset(memory.get(), 1, block);
    // Since the block is 32 MiB, growth by that much cannot be mistaken for the small changes of a
    // running test.
    const auto grown = [&] { return collector.RecentHeapSizeInUse() >= before + static_cast<std::int64_t>(block); };
    // Sampling runs on its own clock, so the test polls five times per interval and gives up after
    // forty intervals instead of trusting one fixed sleep.
    const auto deadline = std::chrono::steady_clock::now() + 40 * MallocGarbageCollector::SampleInterval;
    while (!grown() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(MallocGarbageCollector::SampleInterval / 5);
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // The skip stands after the loop, so a sanitizer build still runs the sampler beside a busy
    // caller and only leaves out the figures.
    GTEST_SKIP() << "a sanitizer's allocator keeps the C heap's statistics to itself";
#else
    // The sampled and exact figures are taken at slightly different moments, so they may differ by
    // up to 4 MiB.
    EXPECT_NEAR(static_cast<double>(before), static_cast<double>(exact), 4 << 20) << "the first call samples at once";
    EXPECT_TRUE(grown());
#endif
}

}  // namespace
}  // namespace engine
