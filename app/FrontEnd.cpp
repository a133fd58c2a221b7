#include "app/FrontEnd.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/window/Window.h"

namespace app {
using engine::Log;

std::unique_ptr<FrontEnd> FrontEnd::Open(const AppOptions& options, engine::Runtime& runtime, int& exitCode) {
    exitCode = 0;
    const bool picture = !options.screenshot.empty();
    if (picture && !options.seconds && !options.autoplay) {
        Log::Error("--screenshot needs --seconds N (or --autoplay) to say which frame to take");
        exitCode = 2;
        return nullptr;
    }
    if (options.headless && !picture) return nullptr;
    engine::WindowOptions wo;
    wo.size = glm::ivec2(runtime.Options().screenSize);
    // A picture is taken at the engine's own screen size, with nothing shown on the desktop.
    wo.hidden = picture;
    wo.feedInput = !options.autoplay;
    std::string error;
    auto window = engine::Window::Open(wo, error);
    if (!window) {
        if (picture) {
            Log::Error("No window for the screenshot: " + error + ". Nothing was written to " + options.screenshot + ".");
            exitCode = 1;
        } else {
            Log::Warning("scrubline: " + error + "; running without a window in real time (Ctrl-C stops).");
        }
        return nullptr;
    }
    runtime.SetScreenSize(engine::Window::CanvasSize(window->Size()));
    if (!picture) engine::Audio::UseSdlOutput();
    return std::unique_ptr<FrontEnd>(new FrontEnd(runtime, std::move(window), options));
}

FrontEnd::FrontEnd(engine::Runtime& rt, std::unique_ptr<engine::Window> w, const AppOptions& options)
    : runtime(rt), window(std::move(w)), screenshot(options.screenshot), shotAt(options.seconds.value_or(-1)) {}

FrontEnd::~FrontEnd() = default;

void FrontEnd::BeforeFrame() {
    window->PumpEvents(runtime);
    // Closing the window ends the run the way quitting does, so the store is written.
    if (window->CloseRequested() && !runtime.QuitRequested()) runtime.Quit(0);
}

void FrontEnd::AfterFrame() {
    if (screenshot.empty()) {
        window->Draw(runtime);
        return;
    }
    // Frames before the picture's are not drawn: only the one at the asked time is.
    if (!shotTaken && shotAt >= 0 && runtime.realTime + 1e-9 >= shotAt) TakeScreenshot();
}

bool FrontEnd::TakeScreenshot() {
    shotTaken = true;
    std::string error;
    if (!window->Draw(runtime)) error = "the window cannot draw now (minimised or without area)";
    else if (window->SaveScreenshot(screenshot, error)) {
        Log::Info("Screenshot of the frame at " + std::to_string(runtime.realTime) + " s written to " + screenshot);
        return true;
    }
    Log::Error("Could not take the screenshot " + screenshot + ": " + error);
    shotFailed = true;
    return false;
}

int FrontEnd::Finish() {
    if (screenshot.empty()) return 0;
    if (!shotTaken) {
        // The run ended before the asked time (the autoplay finished, or the window was closed):
        // its last frame is the picture.
        if (shotAt >= 0)
            Log::Warning("The run ended at " + std::to_string(runtime.realTime) + " s, before --seconds " +
                         std::to_string(shotAt) + "; the screenshot shows its last frame.");
        TakeScreenshot();
    }
    return shotFailed ? 1 : 0;
}

}  // namespace app
