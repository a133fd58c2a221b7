/*
 * Opens an SDL window with an OpenGL context, draws the scene and the interface into an off-screen
 * framebuffer, and copies that to the window or reads it back as a picture. Open makes the window
 * and hands it to InitGl, whose steps build on one another. PumpEvents turns SDL events into input
 * and size changes, and Draw then renders at the size they left behind. Three sizes are in play:
 * the window's, the target's, which follows it on the next Draw, and the engine's screen, on which
 * the interface is laid out before it is stretched to the frame.
 */
#include "engine/window/Window.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/ImmediateGui.h"

// The display libraries keep a few allocations for the life of the process (connection caches,
// the GL driver's compiler state); the leak checker of sanitizer builds is told they are theirs.
extern "C" const char* __lsan_default_suppressions() {
    // One pattern to a line; the leak checker drops a leak when its allocation stack matches one
    // of them. It finds this function by its name, hence the C linkage.
    return "leak:libdbus-1.so\n"
           "leak:libX11.so\n"
           "leak:libxcb.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libGLdispatch.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libSDL2\n";
}

namespace engine {
namespace {
constexpr const char* RegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* BoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float FontBakeSize = 40.0f;

// Either an X11 or a Wayland display will do, and a variable that is set but empty counts as
// missing.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}
}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    if (!HasDisplay()) {
        error = "no display (DISPLAY is not set)";
        return nullptr;
    }
    if (options.size.x <= 0 || options.size.y <= 0) {
        error = "a window needs a size above 0 x 0, not " + std::to_string(options.size.x) + " x " +
                std::to_string(options.size.y);
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("the display could not be opened: ") + SDL_GetError();
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. From here on an early return
    // runs the destructor, which releases whatever has been made so far.
    std::unique_ptr<Window> w(new Window());
    w->options = options;
    glm::ivec2 size = options.size;
    SDL_Rect usable;
    if (!options.hidden && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (size.x > usable.w || size.y > usable.h)) {
        // Larger than the desktop: the same shape, as large as fits.
        float scale = std::min(static_cast<float>(usable.w) / static_cast<float>(size.x),
                               static_cast<float>(usable.h) / static_cast<float>(size.y));
        // The smaller ratio wins so that both sides fit: 1920 x 1080 on a usable 1440 x 1000 gives
        // ratios 0.75 and about 0.93, so the window becomes 1440 x 810. The floor of 1 keeps a
        // very thin shape from being cut to zero.
        size = glm::max(glm::ivec2(glm::vec2(size) * scale), glm::ivec2(1));
    }
    // These must be set before SDL_CreateWindow, because SDL picks the window's pixel format and
    // the context's version from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The scene is drawn into the off-screen target, which has its own depth buffer, so the
    // window's needs none.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    w->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                                 flags);
    if (!w->window) {
        error = std::string("the window could not be made: ") + SDL_GetError();
        return nullptr;
    }
    // The desktop may grant another size than the one asked for, so the real one is read back
    // before the target is made from it.
    SDL_GetWindowSize(w->window, &size.x, &size.y);
    w->size = size;
    if (!w->InitGl(error)) return nullptr;
    return w;
}

// Builds in order of need: context, scene renderer, ImGui with its fonts and back ends, then the
// off-screen target. On false, Open drops the window and the destructor clears up.
bool Window::InitGl(std::string& error) {
    context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("the display refuses an OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    int major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Folds the version into one number: 4.6 becomes 46 and passes, 3.2 becomes 32 and is refused.
    if (major * 10 + minor < 33) {
        const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        error = std::string("the display offers OpenGL ") + (v ? v : "?") + ", and 3.3 core is needed";
        return false;
    }
    // The frame loop paces itself; waiting for the display here would pace it twice.
    SDL_GL_SetSwapInterval(0);
    renderer = std::make_unique<SceneRenderer>();
    if (!renderer->Init(error)) {
        error = "the scene shaders did not build: " + error;
        return false;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files into the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // The painter keeps a reference to the renderer's texture cache, so the renderer has to exist
    // first and outlive it.
    painter = std::make_unique<UiPainter>(renderer->Textures());
    std::error_code ec;
    // With the error code passed in, a failed lookup counts as a missing file instead of throwing.
    // The bold font is looked for only once the regular file has been found.
    if (std::filesystem::exists(RegularFont, ec)) {
        painter->regular = io.Fonts->AddFontFromFileTTF(RegularFont, FontBakeSize);
        if (std::filesystem::exists(BoldFont, ec)) painter->bold = io.Fonts->AddFontFromFileTTF(BoldFont, FontBakeSize);
    }
    if (!painter->regular) {
        Log::Warning("No font file at " + std::string(RegularFont) + "; texts use the built-in pixel font.");
        painter->regular = io.Fonts->AddFontDefault();
    }
    if (!ImGui_ImplSDL2_InitForOpenGL(window, context) || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "the interface renderer did not start";
        return false;
    }
    imguiReady = true;
    // Making the target now lets a display that cannot provide it fail in Open rather than at the
    // first Draw.
    ResizeTarget(size);
    if (!framebuffer) {
        error = "the off-screen frame could not be made";
        return false;
    }
    return true;
}

// Also runs on a window that Open gave up halfway, so the handles are tested before they are
// released. The context is made current first because GL deletions act on the current one, and the
// back ends shut down before the ImGui context they live in.
Window::~Window() {
    if (context) SDL_GL_MakeCurrent(window, context);
    if (imguiReady) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }
    if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (colorBuffer) glDeleteRenderbuffers(1, &colorBuffer);
    if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
    // Goes before the renderer, whose texture cache it refers to.
    painter.reset();
    renderer.reset();  // its GL objects go while the context is still there
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    // SDL's video stays up for the rest of the process: shutting it down unloads the display
    // and GL driver libraries, whose few lasting allocations would then have no name to be
    // told apart from ours by the leak checker.
}

// Must run after the last drawing into the list and before ImGui::Render. A canvas of 2400 x 1080
// in a frame of 1200 x 540 has scale 0.5, so a vertex at (2400, 1080) lands on (1200, 540). Clip
// rectangles are stored apart from the vertices, as two corners, and would cut in the wrong place
// if they were not scaled too.
void Window::ScaleToFrame(ImDrawList& list, glm::vec2 scale) {
    if (scale == glm::vec2(1)) return;
    // Drawn in the engine's screen pixels, shown in the frame's: one stretch of every vertex.
    for (ImDrawVert& v : list.VtxBuffer) {
        v.pos.x *= scale.x;
        v.pos.y *= scale.y;
    }
    for (ImDrawCmd& c : list.CmdBuffer)
        c.ClipRect = ImVec4(c.ClipRect.x * scale.x, c.ClipRect.y * scale.y, c.ClipRect.z * scale.x, c.ClipRect.w * scale.y);
}

// Makes the target on first use and gives it new storage when the size changes. A framebuffer of 0
// afterwards means there is no target, which InitGl and Draw test for.
void Window::ResizeTarget(glm::ivec2 to) {
    // An unchanged size keeps the storage, and with it the latest frame for ReadPixels.
    if (to == targetSize && framebuffer) return;
    if (!framebuffer) {
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &colorBuffer);
        glGenRenderbuffers(1, &depthBuffer);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, to.x, to.y);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, to.x, to.y);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("The off-screen frame of " + std::to_string(to.x) + " x " + std::to_string(to.y) +
                   " is not complete; nothing is drawn");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        framebuffer = 0;
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    targetSize = to;
    // New storage has undefined contents, so there is no picture to read until the next Draw.
    hasFrame = false;
}

// For 1920 x 1080 the ratios to ReferenceSize are 0.8 and 1.0; dividing by the smaller gives 2400
// x 1350, which has the window's shape and still holds 2400 x 1080. A size without area gives
// ReferenceSize, which also avoids dividing by zero.
glm::vec2 Window::CanvasSize(glm::ivec2 pixels) {
    if (pixels.x <= 0 || pixels.y <= 0) return ReferenceSize;
    glm::vec2 p(pixels);
    float scale = std::min(p.x / ReferenceSize.x, p.y / ReferenceSize.y);
    return p / scale;
}

void Window::OnResized(int width, int height, Runtime& runtime) {
    // Stored even when it is zero, since CanDraw relies on it to stop the drawing.
    size = {width, height};
    // A window without area keeps the last real size for the game's layout until it has one again.
    if (width > 0 && height > 0) runtime.SetScreenSize(CanvasSize(size));
}

void Window::OnMinimised(bool on) { minimised = on; }

void Window::PumpEvents(Runtime& runtime) {
    glm::vec2 screen = runtime.Options().screenSize;
    // Window pixels to the engine's screen pixels.
    auto toScreen = [&] { return size.x > 0 && size.y > 0 ? screen / glm::vec2(size) : glm::vec2(1); };
    // Example: a screen of 2400 x 1350 in a window of 1200 x 675 gives 2 screen pixels to a window
    // pixel. Without area the scale is 1, to avoid dividing by zero.
    glm::vec2 scale = toScreen();
    // Read before Refresh, so that an ad just coming up can be told from one that was already
    // there; the release below belongs to that change alone.
    const bool wasCovered = outside.Covering();
    outside.PersonPlays(options.feedInput);
    outside.Refresh(runtime, SDL_GetTicks() / 1000.0);
    // An ad that comes up over the game takes the finger off it.
    if (outside.Covering() && !wasCovered) input.ReleaseAll();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: closeRequested = true; break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: closeRequested = true; break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: runtime.SendFocus(true); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        input.ReleaseAll();
                        runtime.SendFocus(false);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED: OnMinimised(true); break;
                    // A minimised window can come back maximised, so both events end the minimised
                    // state.
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED: OnMinimised(false); break;
                    // SDL sends this for changes made by the user and by the program alike.
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        OnResized(e.window.data1, e.window.data2, runtime);
                        // Later events in the same queue belong to the new size, so both values
                        // used to convert them are renewed at once.
                        screen = runtime.Options().screenSize;
                        scale = toScreen();
                        break;
                    default: break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION:
                // While a full-screen ad is up the pointer is the ad's, as on a phone.
                if (outside.Covering()) {
                    // Only a left press is passed on; other pointer events are dropped meanwhile.
                    // The position is in screen pixels but still counted from the top, unlike the
                    // ones WindowInput hands out.
                    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT)
                        outside.Press(glm::vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)) * scale,
                                      screen);
                } else if (options.feedInput) {
                    input.Handle(e, screen, scale);
                }
                break;
            default:
                // Keys and typed text go on to the game even while an ad covers it.
                if (options.feedInput) input.Handle(e, screen, scale);
                break;
        }
    }
    // Next clears what lasts one frame, so it is called once, after the queue is empty. With
    // feedInput off nothing is fed, and the other driver's input stays in place.
    if (options.feedInput) Input::Feed(input.Next());
}

// The scene goes in first and the interface on top, then the result is copied to the window.
// Returning false leaves the frame count and the draw time as they were.
bool Window::Draw(Runtime& runtime) {
    if (!CanDraw()) return false;
    auto start = std::chrono::steady_clock::now();
    SDL_GL_MakeCurrent(window, context);
    const glm::vec2 canvas = runtime.Options().screenSize;
    if (canvas.x <= 0 || canvas.y <= 0) return false;
    // The frame has the window's pixels; the interface is laid out on the engine's screen.
    const glm::ivec2 screen = size;
    ResizeTarget(screen);
    if (!framebuffer) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    renderer->Draw(screen);

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Replaces the sizes set by the SDL back end, so it has to stand between that call and
    // ImGui::NewFrame. The target has one pixel to a unit, hence the scale of 1.
    io.DisplaySize = ImVec2(static_cast<float>(screen.x), static_cast<float>(screen.y));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    ImGui::NewFrame();
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    // The false means this rectangle is not cut down to the current one, which has the frame's
    // size: a canvas larger than the frame would otherwise lose its right and bottom parts before
    // scaling.
    list.PushClipRect(ImVec2(0, 0), ImVec2(canvas.x, canvas.y), false);
    painter->Paint(list, canvas);
    // Refreshed again because the game's frame may have run since PumpEvents did so.
    outside.Refresh(runtime, SDL_GetTicks() / 1000.0);
    outside.Paint(list, canvas, *painter);
    list.PopClipRect();
    ScaleToFrame(list, glm::vec2(screen) / canvas);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    // To the window, scaled to whatever its drawable is now.
    int dw = 0, dh = 0;
    // On high-density displays the drawable can have more pixels than the window size says.
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A hidden window shows nothing: its frame stays in the off-screen target for pictures.
    if (!options.hidden && dw > 0 && dh > 0) {
        glViewport(0, 0, dw, dh);
        glBlitFramebuffer(0, 0, screen.x, screen.y, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Without a swap to push the commands out, a hidden window flushes them itself.
    if (!options.hidden) SDL_GL_SwapWindow(window);
    else glFlush();
    hasFrame = true;
    ++framesDrawn;
    lastDrawSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return true;
}

std::vector<std::uint8_t> Window::ReadPixels() {
    std::vector<std::uint8_t> px;
    if (!hasFrame || !framebuffer) return px;
    SDL_GL_MakeCurrent(window, context);
    // Four bytes to a pixel, so 1920 x 1080 takes 8,294,400 bytes. Widening before the
    // multiplication keeps it out of int range.
    px.resize(static_cast<size_t>(targetSize.x) * static_cast<size_t>(targetSize.y) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Rows are packed without padding, as the size of the buffer assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, targetSize.x, targetSize.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The frame is a picture of the screen: opaque wherever the interface blended into it.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}

bool Window::SaveScreenshot(const std::string& path, std::string& error) {
    if (!hasFrame) {
        error = "no frame has been drawn yet";
        return false;
    }
    std::vector<std::uint8_t> px = ReadPixels();
    // Rows come bottom up; the file wants the top row first.
    stbi_flip_vertically_on_write(1);
    // The last argument is the length of a row in bytes: 7680 for a width of 1920.
    int ok = stbi_write_png(path.c_str(), targetSize.x, targetSize.y, 4, px.data(), targetSize.x * 4);
    // The flip is a global setting of the library, so it is put back for other pictures written
    // later.
    stbi_flip_vertically_on_write(0);
    if (!ok) {
        error = "could not write '" + path + "'";
        return false;
    }
    return true;
}

}  // namespace engine
