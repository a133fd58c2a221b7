/*
 * Answers where interface elements sit and what a press on them would reach, keeping no state of
 * its own. Press questions turn an element into its centre point and hand that to the runtime's
 * UiEventSystem, so only that one point is tested. IsClickable joins the visibility test to two
 * such questions, and ClickableButtons applies it to the buttons the runtime finds.
 */
#include "engine/ui/UiQuery.h"

#include "engine/core/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEventSystem.h"

namespace engine {
namespace {
UiEventSystem& System() { return Runtime::Current().System<UiEventSystem>(); }
}  // namespace

glm::vec2 UiQuery::ScreenCenter(RectTransform& rect) { return rect.ScreenCenter(); }

glm::vec2 UiQuery::ScreenCenter(GameObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) return rt->ScreenCenter();
    // Without a RectTransform the world position's x and y are returned as they are, with no
    // camera projection.
    return glm::vec2(object.GetTransform().Position());
}

bool UiQuery::IsVisible(GameObject& object) {
    if (!object.ActiveInHierarchy() || object.IsDestroyPending()) return false;
    auto* rt = object.GetComponent<RectTransform>();
    if (!rt) return false;
    Canvas* root = rt->RootCanvas();
    if (!root || !root->IsEnabled()) return false;
    // A disabled canvas on the object itself or on any ancestor hides it, not only a disabled
    // root.
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        if (auto* c = t->GetGameObject().GetComponent<Canvas>(); c && !c->IsEnabled()) return false;
    if (CanvasGroup::StateAt(object).alpha <= 0.0f) return false;
    Rect r = rt->ScreenRect();
    glm::vec2 screen = Input::ScreenSize();
    // The comparisons are strict, so a rectangle that merely touches an edge is off screen: x =
    // -20 with width 20 gives 0, which fails.
    return r.width > 0 && r.height > 0 && r.x < screen.x && r.y < screen.y && r.x + r.width > 0 && r.y + r.height > 0;
}

bool UiQuery::IsReachable(GameObject& object) {
    if (!object.GetComponent<RectTransform>()) return false;
    return System().PressTargetAt(ScreenCenter(object)) == &object;
}

bool UiQuery::IsClickable(Button& button) {
    GameObject& o = button.GetGameObject();
    if (!button.IsActiveAndEnabled() || !button.IsInteractable() || !IsVisible(o)) return false;
    glm::vec2 centre = ScreenCenter(o);
    UiEventSystem& system = System();
    // A press may go to a pointer-down handler while the click belongs to another object, so the
    // nearest click handler above the topmost graphic must be this button too.
    return system.PressTargetAt(centre) == &o &&
           UiEventSystem::HandlerObject(TopmostAt(centre), PointerHandler::Click) == &o;
}

GameObject* UiQuery::TopmostAt(glm::vec2 screenPoint) {
    Graphic* g = System().Raycast(screenPoint);
    return g ? &g->GetGameObject() : nullptr;
}

Button* UiQuery::FindButton(std::string_view objectName, bool includeInactive) {
    return FindByName<Button>(objectName, includeInactive);
}

Text* UiQuery::FindText(std::string_view objectName, bool includeInactive) {
    return FindByName<Text>(objectName, includeInactive);
}

std::vector<Button*> UiQuery::ClickableButtons() {
    std::vector<Button*> out;
    for (Button* b : Runtime::Current().FindObjectsOfType<Button>())
        if (IsClickable(*b)) out.push_back(b);
    return out;
}

}  // namespace engine
