/*
 * Records the drawing calls that components make from OnGUI. RunPass empties the list, points the
 * shared drawing pointer at this system and runs the drawers; the Gui functions append to
 * whichever system that pointer names, and outside a pass they only log a warning.
 */
#include "engine/ui/ImmediateGui.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {
namespace {
ImmediateGui* drawing = nullptr;  // the system whose pass is running

bool InPass(const char* call) {
    if (drawing) return true;
    Log::Warning(std::string("Gui.") + call + " outside a drawing pass is ignored");
    return false;
}
}  // namespace

void Gui::DrawTexture(const Rect& rect, std::shared_ptr<Texture> texture, bool alphaBlend) {
    if (!InPass("DrawTexture")) return;
    GuiDrawCall c;
    c.kind = GuiDrawCall::Kind::Texture;
    c.rect = rect;
    c.texture = std::move(texture);
    c.alphaBlend = alphaBlend;
    drawing->calls.push_back(std::move(c));
}

void Gui::Label(const Rect& rect, const std::string& text, const GuiStyle& style) {
    if (!InPass("Label")) return;
    GuiDrawCall c;
    c.kind = GuiDrawCall::Kind::Label;
    c.rect = rect;
    c.text = text;
    c.style = style;
    drawing->calls.push_back(std::move(c));
}

void ImmediateGui::RunPass() {
    calls.clear();
    ++passes;
    Runtime& rt = Runtime::Current();
    // Held as Refs because one drawer's OnGUI may destroy a later one, which the loop then skips.
    std::vector<Ref<Component>> drawers;
    for (GuiDrawer* d : rt.FindObjectsOfType<GuiDrawer>())
        if (auto* c = dynamic_cast<Component*>(d)) drawers.emplace_back(c);
    // Put back after the loop, so a pass started inside another system's pass returns drawing to
    // it.
    ImmediateGui* outer = drawing;
    drawing = this;
    for (auto& ref : drawers) {
        Component* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        // A drawer that throws loses its own calls of this pass, never the others'.
        size_t mark = calls.size();
        try {
            dynamic_cast<GuiDrawer*>(c)->OnGUI();
        } catch (const std::exception& e) {
            // With 3 calls recorded before this drawer and 2 made before it threw, the list goes
            // from 5 back to 3.
            calls.resize(mark);
            Log::Error("Exception in " + c->TypeName() + ".OnGUI on '" + c->Name() + "': " + e.what());
        } catch (...) {
            calls.resize(mark);
            Log::Error("Exception in " + c->TypeName() + ".OnGUI on '" + c->Name() + "': unknown exception");
        }
    }
    drawing = outer;
}

}  // namespace engine
