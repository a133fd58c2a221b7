/*
 * Turns the command line into options and carries one run from set-up to exit code. Run settles
 * the profile folder first, because the log and the stored settings both get their paths from it,
 * and registers the component types before a scene is loaded. The frame loop then calls the front
 * end, the autoplay driver and the runtime in a fixed order until a quit request, a signal, the
 * time limit or the end of the play stops it. After the loop the exit code comes from the runtime
 * or the driver, and later troubles replace it only while it is zero.
 */
#include "app/App.h"

#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <chrono>
#include <thread>

#include "app/AppTypes.h"
#include "app/FrontEnd.h"
#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneLoader.h"
#include "engine/services/Services.h"
#include "engine/storage/Profile.h"
#include "engine/storage/Settings.h"
#include "kit/KitTypes.h"

namespace app {
using engine::Log;

std::string Usage() {
    return "usage: scrubline [--headless] [--seconds N] [--profile DIR] [--assets DIR]... [--scene NAME] [--autoplay]\n"
           "                 [--verbose] [--screenshot FILE]\n"
           "  --headless      run without a window (on virtual clocks with --seconds or --autoplay)\n"
           "  --seconds N     stop after N seconds of (virtual) time\n"
           "  --profile DIR   keep stored settings and logs in DIR\n"
           "  --assets DIR    read scenes, templates and resources from DIR first\n"
           "  --scene NAME    start in the scene NAME of the build list\n"
           "  --autoplay      play the game through its input, headless\n"
           "  --verbose       show every log line on standard error, not only warnings and errors\n"
           "  --screenshot F  write the frame drawn at --seconds N (or the last one) to the PNG file F\n"
           "The whole log of a run is in scrubline.log in the profile folder (the run before: scrubline.previous.log).\n";
}

// Returns nullopt on success and stops at the first bad argument, leaving in `out` whatever was
// set before it. A repeated option overwrites its earlier value, except --assets, which collects
// its folders in order.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, AppOptions& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option's value never starts with "--": "--scene --seconds 1" lacks the scene name.
        auto value = [&](const char*) -> std::optional<std::string> {
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) return std::nullopt;
            // Moves the loop's own index, so the value is not read again as an option: in
            // "--seconds 5 --verbose" the index goes from 0 to 1 here and the loop goes on at 2.
            return args[++i];
        };
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--autoplay") {
            out.autoplay = true;
            // Run takes virtual clocks for headless runs only, so setting this here also puts the
            // autoplay on them.
            out.headless = true;
        } else if (a == "--screenshot") {
            auto v = value("--screenshot");
            if (!v || v->empty()) return "--screenshot needs a file name";
            out.screenshot = *v;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--seconds") {
            auto v = value("--seconds");
            if (!v) return "--seconds needs a number";
            double s = 0;
            auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), s);
            // from_chars stops at the first character that does not fit, so the end pointer has to
            // be compared to refuse "5s"; it also accepts "inf" and "nan", which isfinite turns
            // away.
            if (ec != std::errc() || p != v->data() + v->size() || !std::isfinite(s) || s <= 0)
                return "--seconds needs a positive number of seconds, not '" + *v + "'";
            out.seconds = s;
        } else if (a == "--profile") {
            auto v = value("--profile");
            if (!v || v->empty()) return "--profile needs a folder";
            out.profile = *v;
        } else if (a == "--assets") {
            auto v = value("--assets");
            if (!v || v->empty()) return "--assets needs a folder";
            out.assets.push_back(*v);
        } else if (a == "--scene") {
            auto v = value("--scene");
            if (!v || v->empty()) return "--scene needs a scene name";
            out.scene = *v;
        } else {
            return "unknown option '" + a + "'";
        }
    }
    return std::nullopt;
}

namespace {
// Zero until a signal arrives, then the signal's number. A handler may write to this type at any
// moment, and volatile makes the loop read it afresh.
volatile std::sig_atomic_t stopSignal = 0;

// Does no more than store the number, since very little may be called inside a signal handler; Run
// saves and logs after its loop.
extern "C" void OnStopSignal(int signal) { stopSignal = signal; }

// SIGINT and SIGTERM end the frame loop so the store is flushed; a second one ends the process.
void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    // The default action comes back for each signal by itself: after one SIGINT another SIGINT
    // ends the process, while a first SIGTERM is still caught.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
}

// The whole log goes to a file in the profile; standard error shows warnings and errors only,
// so the autoplay's narration on standard output stays readable.
void StartLog(bool verbose) {
    Log::SetEchoLevel(verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    const std::filesystem::path file = engine::Profile::PathOf(LogFileName);
    std::string error;
    if (!Log::OpenFile(file, &error))
        Log::Warning("the log cannot be written to " + file.string() + " (" + error + "); it goes to standard error only");
}
}  // namespace

// Returns 2 for an assets folder or scene name that does not exist, 1 for a set-up that fails, 5
// when changed settings could not be stored, and otherwise the code of the front end, the runtime
// or the driver.
int Run(const AppOptions& options) {
    namespace fs = std::filesystem;
    if (!options.profile.empty()) engine::Profile::SetFolder(options.profile);
    StartLog(options.verbose);
    // Goes backwards because each folder is put in front of those added before: with "--assets A
    // --assets B", B goes in first and A then lands ahead of it.
    for (auto it = options.assets.rbegin(); it != options.assets.rend(); ++it) {
        std::error_code ec;
        if (!fs::is_directory(*it, ec)) {
            Log::Error("--assets " + *it + " is not a folder");
            return 2;
        }
        engine::Resources::AddRootFirst(*it);
    }
    if (!engine::Settings::Open(engine::Profile::PathOf(engine::Settings::DefaultFileName)))
        Log::Warning("Stored settings are kept in memory only for this run.");

    engine::RegisterTypes();
    kit::RegisterTypes();
    RegisterAppTypes();

    engine::RuntimeOptions ro;
    // Virtual clocks only where a run has an end of its own (a time limit, the autoplay); any other
    // run follows the wall clock until it is stopped.
    ro.virtualClock = options.headless && (options.seconds || options.autoplay);
    engine::Runtime runtime(ro);
    int frontEndError = 0;
    // A failure comes back through the error number. A null front end with the number still zero
    // is a valid run without one, hence the pointer tests in the loop.
    auto frontEnd = FrontEnd::Open(options, runtime, frontEndError);
    if (frontEndError) return frontEndError;
    // The autoplay driver prints its own "scene:" line, so the hook is left out there to avoid
    // printing it twice.
    if (!options.autoplay)
        runtime.onSceneActivated = [](engine::Scene& s) { std::printf("scene: %s\n", s.name.c_str()); std::fflush(stdout); };
    engine::ServicesOptions so;
    so.delivery = options.headless ? engine::DeliveryMode::Synchronous : engine::DeliveryMode::OwnThread;
    // What the ads SDK was asked and paid, beside the analytics files: the publisher's record of a run.
    so.adsCallLog = engine::Profile::PathOf("ads_sdk_calls.jsonl");
    runtime.SetServices(engine::Services::Simulated(so));
    if (!engine::SceneLoader::LoadBuildList(runtime)) return 1;
    if (runtime.SceneCountInBuild() == 0) {
        Log::Error("The build list has no scenes.");
        return 1;
    }
    int first = 0;
    const std::string& start = options.scene;
    if (!start.empty()) {
        first = runtime.BuildIndexOf(start);
        if (first < 0) {
            Log::Error("No scene named '" + start + "' in the build list.");
            return 2;
        }
    }
    runtime.LoadScene(first);
    // Whether the load worked is judged after a whole frame, by comparing the active scene's build
    // index with the one asked for.
    runtime.Frame();
    if (runtime.ActiveScene().buildIndex != first) {
        Log::Error("The first scene could not be loaded.");
        return 1;
    }

    auto driver = options.autoplay ? MakeAutoplayDriver(runtime) : nullptr;
    if (options.autoplay && !driver) return 1;
    runtime.onSceneRefused = [&driver](const std::string& scene, const std::string& error) {
        if (driver) driver->Refused("loading '" + scene + "' was refused: " + error);
    };
    // ParseOptions lets only positive limits through, so -1 can stand for no limit.
    const double limit = options.seconds.value_or(-1);
    CatchStopSignals();
    bool timeUp = false;
    while (!runtime.QuitRequested() && !stopSignal) {
        // The small allowance absorbs rounding in the clock: 0.9999999999 already counts as having
        // reached a limit of 1.
        if (limit >= 0 && runtime.realTime + 1e-9 >= limit) {
            timeUp = true;
            break;
        }
        if (frontEnd) frontEnd->BeforeFrame();
        // Input must be fed before the frame that reads it. The driver is asked whether it has
        // finished only after that frame, so the touches it lifts at the end still reach the game.
        if (driver) driver->BeforeFrame();
        auto frameStart = std::chrono::steady_clock::now();
        runtime.Frame();
        if (frontEnd) frontEnd->AfterFrame();
        if (driver && driver->Finished()) break;
        // The target counts from the start of the frame, so a frame that took 5 ms waits about
        // 11.7 ms more, and one slower than 16.7 ms does not wait at all.
        if (!ro.virtualClock) std::this_thread::sleep_until(frameStart + std::chrono::microseconds(16667));
    }
    int code = runtime.QuitRequested() ? runtime.ExitCode() : 0;
    if (driver) code = driver->ExitCode();
    if (driver && !driver->Finished()) {
        char why[96];
        if (timeUp) std::snprintf(why, sizeof why, "the time limit (--seconds %g) ran out", limit);
        else std::snprintf(why, sizeof why, "%s", stopSignal ? "the run was interrupted" : "the program was asked to quit");
        std::printf("stopped: %s before the play was finished\n", why);
    }
    if (stopSignal) Log::Info(std::string("Stopped by ") + (stopSignal == SIGINT ? "SIGINT" : "SIGTERM") + ".");
    // Finish stands before the test of the code so that it also runs when the run has already
    // failed.
    if (frontEnd && frontEnd->Finish() != 0 && code == 0) code = 1;
    engine::Settings::Save();
    // The hook refers to the local driver, which is destroyed before the runtime because it was
    // declared later; clearing it keeps the runtime from calling into a driver that is gone.
    runtime.onSceneRefused = nullptr;
    if (engine::Settings::ChangesLost()) {
        Log::Error("This run's changes to the stored settings were not saved (see the lines above).");
        if (code == 0) code = 5;
    }
    return code;
}

}  // namespace app
