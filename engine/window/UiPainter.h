#pragma once
#include <glm/glm.hpp>
#include <string>

struct ImDrawList;
struct ImFont;

namespace engine {

class GpuTextureCache;
class Image;
class Text;
struct GuiDrawCall;

// Draws the interface model with Dear ImGui's draw lists: every canvas's graphics in their
// order at their rectangles (canvas-group alpha, sprites, fill amounts, texts, the tints of
// selectables), then the calls of the immediate-mode GUI pass. Only draws: touches and clicks
// go through the engine's event system. Needs an ImGui frame in progress.
class UiPainter {
public:
    explicit UiPainter(GpuTextureCache& textures) : textures(textures) {}

    // Fonts to draw with (null: ImGui's default font).
    ImFont* regular = nullptr;
    ImFont* bold = nullptr;

    // Draws into `list` for a screen of `screen` pixels. Returns the number of elements drawn.
    int Paint(ImDrawList& list, glm::vec2 screen);
    int DrawnElements() const { return drawn; }
    // A text in a box (ImGui pixels), placed by a TextAnchor value, wrapped to the box's width.
    void TextInBox(ImDrawList& list, const std::string& text, glm::vec2 min, glm::vec2 max, float size, int anchor,
                   glm::vec4 color, bool useBold);

private:
    void PaintImage(ImDrawList& list, Image& image, const glm::vec2 (&corners)[4], glm::vec4 color);
    void PaintText(ImDrawList& list, Text& text, const glm::vec2 (&corners)[4], glm::vec4 color);
    void PaintGuiCall(ImDrawList& list, const GuiDrawCall& call);
    GpuTextureCache& textures;
    int drawn = 0;
};

}  // namespace engine
