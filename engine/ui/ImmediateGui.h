#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/Texture.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Text.h"

namespace engine {

// How a label of the immediate-mode GUI is drawn.
struct GuiStyle {
    bool bold = false;
    glm::vec4 textColor{1, 1, 1, 1};
    int fontSize = 12;  // pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
};

// One call of a drawing pass. Rectangles are in screen pixels with the origin at the top-left
// corner and y growing downwards.
struct GuiDrawCall {
    enum class Kind { Texture, Label };
    Kind kind = Kind::Texture;
    Rect rect;
    std::shared_ptr<Texture> texture;  // Texture calls
    bool alphaBlend = true;            // Texture calls: false covers the rectangle opaquely
    std::string text;                  // Label calls
    GuiStyle style;                    // Label calls
};

// A component that draws with the immediate-mode GUI implements this beside Component; its
// OnGUI runs in every drawing pass while it is active and enabled. It makes sure the pass runs
// by asking for the system once (Runtime::Current().System<ImmediateGui>(), e.g. in Awake).
class GuiDrawer {
public:
    virtual ~GuiDrawer() = default;
    virtual void OnGUI() = 0;
};

// The drawing calls available inside OnGUI. Outside a drawing pass they are logged and dropped.
struct Gui {
    static void DrawTexture(const Rect& rect, std::shared_ptr<Texture> texture, bool alphaBlend = true);
    static void Label(const Rect& rect, const std::string& text, const GuiStyle& style = {});
};

// Runs the drawing pass once per frame after Update and keeps its calls: headless they are
// there to be read, and a window draws them over the interface.
class ImmediateGui final : public EngineSystem {
public:
    void AfterUpdate() override { RunPass(); }
    // Calls every drawer (in scene order) and replaces the recorded calls with theirs.
    void RunPass();
    const std::vector<GuiDrawCall>& Calls() const { return calls; }
    std::uint64_t PassCount() const { return passes; }

private:
    friend struct Gui;
    std::vector<GuiDrawCall> calls;
    std::uint64_t passes = 0;
};

}  // namespace engine
