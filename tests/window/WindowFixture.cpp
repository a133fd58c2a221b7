/*
 * Gives the window tests a hidden window, a folder for their assets and a way to read back what
 * was drawn. SetUp sizes the runtime and opens the window; DrawFrame then fills the pixel buffer
 * that PixelAt and MeanBrightness read, so it has to come before them. DrawFrame also expects the
 * window to have its original size.
 */
#include "tests/window/WindowFixture.h"


#include <fstream>

#include "engine/core/Resources.h"

namespace window_test {

void WindowFixture::SetUp() {
    REQUIRE_DISPLAY();
    runtime->SetScreenSize({Width, Height});
    engine::WindowOptions o;
    o.size = {Width, Height};
    o.hidden = true;
    o.feedInput = false;
    std::string error;
    window = engine::Window::Open(o, error);
    ASSERT_TRUE(window) << error;
}

void WindowFixture::ReopenWindow(glm::ivec2 size) {
    window.reset();
    engine::WindowOptions o;
    o.size = size;
    o.hidden = true;
    std::string error;
    window = engine::Window::Open(o, error);
    ASSERT_TRUE(window) << error;
    // Passes the new size on to the runtime, so a test wanting another screen size must set it
    // after this call.
    window->OnResized(size.x, size.y, *runtime);
}

void WindowFixture::Click(int x, int y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Press and release are both queued by now; the rounds give the game frames in which to handle
    // them.
    for (int i = 0; i < 3; ++i) {
        window->PumpEvents(*runtime);
        Frames(1);
    }
}

void WindowFixture::WriteAsset(const std::string& relativePath, const std::string& content) {
    namespace fs = std::filesystem;
    // The folder the scene fixture loads its scene texts from.
    const fs::path& dir = SceneFolder();
    fs::create_directories((dir / relativePath).parent_path());
    std::ofstream(dir / relativePath, std::ios::binary) << content;
    auto roots = engine::Resources::Roots();
    // Repeated writes find the folder already in front and do not add it again.
    if (roots.empty() || roots.front() != dir) engine::Resources::AddRootFirst(dir);
}

void WindowFixture::DrawFrame() {
    ASSERT_TRUE(window->Draw(*runtime));
    pixels = window->ReadPixels();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(Width * Height * 4));
}

glm::ivec4 WindowFixture::PixelAt(int x, int y) const {
    // Four bytes per pixel, row by row; the coordinates are not checked against the buffer.
    size_t i = (static_cast<size_t>(y) * Width + static_cast<size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

double WindowFixture::MeanBrightness(int x, int y, int w, int h) const {
    double sum = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            glm::ivec4 p = PixelAt(i, j);
            sum += (p.r + p.g + p.b) / 3.0;
        }
    return sum / (w * h);
}

}  // namespace window_test
