#pragma once
#include <SDL2/SDL.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/window/GlApi.h"
#include "engine/window/OutsideWorld.h"
#include "engine/window/SceneRenderer.h"
#include "engine/window/UiPainter.h"
#include "engine/window/WindowInput.h"

struct ImFont;
struct ImDrawList;

namespace engine {

class Runtime;

struct WindowOptions {
    // Pixels. A shown window larger than the desktop is made smaller with the same shape; Size()
    // is what it got, and CanvasSize(Size()) the screen size the engine should report.
    glm::ivec2 size{1920, 1080};
    bool hidden = false;          // no window on the desktop (pictures and benchmarks)
    bool feedInput = true;        // off while another driver plays through the input layer
    std::string title = "scrubline";
};

// The desktop front end: an SDL window with an OpenGL 3.3 core context, the scene renderer and
// Dear ImGui drawing the interface. Each frame is drawn into an off-screen target of the
// engine's screen size and then shown, so pictures never depend on what covers the window.
class Window {
public:
    // Null, with a message saying why in `error`, when there is no display or it refuses an
    // OpenGL 3.3 core context.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles the waiting events: input for the coming frame, focus moments, size changes and
    // the close request. Call before Runtime::Frame().
    void PumpEvents(Runtime& runtime);
    bool CloseRequested() const { return closeRequested; }
    // False while minimised or with no area: drawing is skipped, the game goes on.
    bool CanDraw() const { return !minimised && size.x > 0 && size.y > 0; }
    // Draws the scene and the interface and shows them; false (nothing drawn) when it cannot.
    bool Draw(Runtime& runtime);
    // Writes the latest drawn frame as a PNG; false with the reason in `error`.
    bool SaveScreenshot(const std::string& path, std::string& error);
    // The latest drawn frame, RGBA rows from the bottom (tests).
    std::vector<std::uint8_t> ReadPixels();

    // What the window does on these events, reachable for tests that cannot make a desktop do them.
    void OnResized(int width, int height, Runtime& runtime);
    void OnMinimised(bool minimised);

    glm::ivec2 Size() const { return size; }
    // The screen the interface lays out on in a window of that many pixels, as a canvas scaler
    // that expands: the window's shape, just large enough to hold ReferenceSize whole, so that
    // what the scenes place on that screen keeps clear of each other at any window size. The
    // window draws the engine's screen, whatever it is, stretched over its pixels.
    static glm::vec2 CanvasSize(glm::ivec2 pixels);
    // The landscape phone screen the scenes' interfaces are laid out for (the mid-range device
    // profile's).
    static constexpr glm::vec2 ReferenceSize{2400, 1080};
    SceneRenderer& Scene() { return *renderer; }
    OutsideWorld& Outside() { return outside; }
    double LastDrawSeconds() const { return lastDrawSeconds; }  // CPU and GPU time of the latest Draw
    std::uint64_t FramesDrawn() const { return framesDrawn; }

private:
    Window() = default;
    bool InitGl(std::string& error);
    void ResizeTarget(glm::ivec2 to);
    static void ScaleToFrame(ImDrawList& list, glm::vec2 scale);

    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool imguiReady = false;
    GLuint framebuffer = 0, colorBuffer = 0, depthBuffer = 0;
    glm::ivec2 targetSize{0, 0};
    glm::ivec2 size{0, 0};
    bool minimised = false;
    bool closeRequested = false;
    bool hasFrame = false;
    std::unique_ptr<SceneRenderer> renderer;
    std::unique_ptr<UiPainter> painter;
    WindowInput input;
    OutsideWorld outside;
    double lastDrawSeconds = 0;
    std::uint64_t framesDrawn = 0;
};

}  // namespace engine
