#pragma once
#include <optional>
#include <string>
#include <vector>

namespace app {

struct AppOptions {
    bool headless = false;
    std::optional<double> seconds;  // run this much virtual time, then stop
    std::string profile;            // empty: the per-user default
    std::vector<std::string> assets;  // searched before the built-in assets folder
    std::string scene;              // start here instead of the build's first scene
    bool autoplay = false;
    bool help = false;
    bool verbose = false;  // information lines on standard error too
    std::string screenshot;  // a PNG of the frame drawn at --seconds (or of the last frame)
};

constexpr const char* LogFileName = "scrubline.log";  // in the profile folder

// Parses the command line; returns an error text for bad input.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, AppOptions& out);
std::string Usage();

// Sets the engine up, runs the frame loop and returns the exit code.
int Run(const AppOptions& options);

}  // namespace app
