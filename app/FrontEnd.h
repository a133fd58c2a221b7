#pragma once
#include <memory>
#include <string>

#include "app/App.h"

namespace engine {
class Runtime;
class Window;
}  // namespace engine

namespace app {

// The desktop window of a run, when it has one: it turns the desktop's events into input and
// focus moments before each frame, draws after it, and takes the picture asked for with
// --screenshot. Headless runs have none.
class FrontEnd {
public:
    // The window for this run: one is opened unless the run is headless, and always for a
    // screenshot. Null when the run goes on without one (said in the log) or cannot go on at
    // all (then `exitCode` is set above 0).
    static std::unique_ptr<FrontEnd> Open(const AppOptions& options, engine::Runtime& runtime, int& exitCode);
    ~FrontEnd();

    void BeforeFrame();
    void AfterFrame();
    // At the end of the run: the picture, when it is still due. Returns 0, or 1 when the
    // picture could not be written.
    int Finish();

private:
    FrontEnd(engine::Runtime& runtime, std::unique_ptr<engine::Window> window, const AppOptions& options);
    bool TakeScreenshot();
    engine::Runtime& runtime;
    std::unique_ptr<engine::Window> window;
    std::string screenshot;
    double shotAt = -1;  // real seconds; below 0: when the run ends
    bool shotTaken = false;
    bool shotFailed = false;
};

}  // namespace app
