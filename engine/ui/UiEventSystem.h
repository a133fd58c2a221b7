#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/WalkTrail.h"

namespace engine {

class Canvas;
class Graphic;
class InputField;
class RectTransform;

// One drawn graphic of the interface with what its canvas groups make of it.
struct UiElement {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the root canvas it belongs to
    GroupState group;
};

// Carries the pointer to the interface, once per frame before Update. The pointer is the first
// touch, or the mouse when there is no touch on a platform that is not a mobile one. It meets
// the topmost graphic under it that takes raycasts: root canvases by sortingOrder, then later
// siblings and children over earlier ones; inactive objects, switched-off components, graphics
// with raycastTarget off and canvas groups that block no raycasts let it through. A press goes
// to the nearest object at or above that graphic with a pointer-down (else click) handler; its
// release goes there too, and clicks it when released over the same object; a cancelled touch
// releases without a click. A press drags the nearest drag handler every frame it moves.
// Reached with Runtime::Current().System<UiEventSystem>(); canvases create it.
class UiEventSystem final : public EngineSystem {
public:
    void BeforeUpdate() override;
    void EndOfFrame() override;

    // This frame's pointer is over an element that takes raycasts (the game's way to tell a
    // HUD touch from a look-around drag).
    static bool IsPointerOverUI();
    // A screen point (pixels) is over such an element.
    static bool IsPointerOverUI(glm::vec2 screenPoint);
    // The current press (or the one released this frame) began over such an element.
    static bool IsPressOverUI();

    // Lays out every root canvas and lists its graphics back to front, in drawing order.
    std::vector<UiElement> Elements();
    // The topmost graphic that takes the pointer at a screen point, or null.
    Graphic* Raycast(glm::vec2 screenPoint);
    // The object a press at a screen point would go to, or null.
    GameObject* PressTargetAt(glm::vec2 screenPoint);
    // The object of the nearest handler at or above `from` that takes one of `kinds`.
    static GameObject* HandlerObject(GameObject* from, int kinds);

    GameObject* PressedObject() const { return pressObject.Get(); }
    InputField* FocusedField() const { return focused.Get(); }
    // Moves the editing focus; the field that loses it ends its edit.
    void SetFocus(InputField* field);

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

private:
    enum class Source { None, Touch, Mouse };
    struct Pointer {
        bool present = false;
        glm::vec2 position{0.0f};
        bool down = false, up = false, cancelled = false;
        Source source = Source::None;
        int fingerId = 0;
    };
    struct CanvasEntry {
        Ref<Canvas> canvas;
        std::uint64_t sequence;
    };

    // What one walk of the interface does besides laying it out.
    struct PassWork {
        std::vector<UiElement>* elements = nullptr;  // lists every graphic, back to front
        bool visuals = false;                        // tints the selectables for their state
        bool hitTest = false;                        // finds the topmost graphic under `point`
        glm::vec2 point{0.0f};
        Graphic* top = nullptr;
    };
    // An object the walk of one root canvas is still to visit, with what it inherits.
    struct Visit {
        Transform* object;
        RectTransform* parentRect;
        GroupState state;
        int stacking;  // the index of the parent's layout group in `stackings`, or -1
    };
    struct GroupStacking {
        VerticalLayoutGroup* group;
        VerticalLayoutGroup::Stacking at;
    };
    void Pass(PassWork& work);
    // Depth first, parents before children, siblings in order.
    void Walk(Canvas& root, GroupState above, PassWork& work, glm::vec2 screen, WalkTrail::Follower& last);
    Pointer ReadPointer() const;
    static GameObject* PressTargetFor(Graphic* hit);
    static void Send(GameObject& target, int kind, const PointerEventData& e);

    std::vector<CanvasEntry> canvases;
    std::vector<Canvas*> roots;  // reused by every pass, as are the three below
    std::vector<Visit> toVisit;
    std::vector<GroupStacking> stackings;
    std::vector<Component*> shown;  // the selectables and graphics of the object being walked
    // What the last pass read, for this one to fetch ahead, and what it reads, for the next.
    WalkTrail trail, lastTrail;
    // A pass that meets the last one's objects one after the other keeps its trail instead of
    // taking it again, up to a number of passes (a component added, a list of children grown can
    // move an object's memory without changing which objects the pass meets).
    bool takingTrail = false;
    int passesOnLastTrail = 0;
    std::uint64_t nextSequence = 1;

    bool pressing = false;
    Source pressSource = Source::None;
    int pressFinger = 0;
    Ref<GameObject> pressObject;
    Ref<GameObject> dragObject;
    glm::vec2 pressPosition{0.0f};
    glm::vec2 lastPosition{0.0f};
    bool pressOverUI = false;
    std::uint64_t pressEndedFrame = ~std::uint64_t(0);

    bool overUI = false;
    std::uint64_t processedFrame = ~std::uint64_t(0);
    Ref<InputField> focused;
};

}  // namespace engine
