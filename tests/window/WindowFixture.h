#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/window/Window.h"
#include "tests/common/SceneFixture.h"
#include "tests/window/TestDisplay.h"

namespace window_test {

// A scene fixture with a hidden window of a small screen, whose frames the tests read back.
class WindowFixture : public testing_support::SceneFixture {
protected:
    static constexpr int Width = 320, Height = 240;

    void SetUp() override;
    void TearDown() override { window.reset(); }
    // Writes a resource file (materials/X.json, textures/X.png) where the test's scenes are found.
    void WriteAsset(const std::string& relativePath, const std::string& content);
    // Replaces the fixture's window by a hidden one of that size that feeds the engine's input,
    // its size reported as the desktop would (so the engine's screen is its canvas).
    void ReopenWindow(glm::ivec2 size);
    // A left click at a window pixel (origin top left), pumped through a few frames.
    void Click(int x, int y);
    // Draws a frame and reads it back.
    void DrawFrame();
    // The drawn pixel at screen point (x, y), origin bottom left, channels 0..255.
    glm::ivec4 PixelAt(int x, int y) const;
    // Mean brightness (0..255) of the drawn pixels in a screen rectangle.
    double MeanBrightness(int x, int y, int w, int h) const;

    std::unique_ptr<engine::Window> window;
    std::vector<std::uint8_t> pixels;
};

}  // namespace window_test
