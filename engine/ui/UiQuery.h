#pragma once
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine {

class Button;
class RectTransform;
class Text;

// Where interface elements are and whether a person could press them, for drivers and tests.
// These only compute; pressing is done by feeding input (a touch down at ScreenCenter, then up).
class UiQuery {
public:
    // Centre of an element's rectangle in screen pixels.
    static glm::vec2 ScreenCenter(RectTransform& rect);
    static glm::vec2 ScreenCenter(GameObject& object);

    // Active in the hierarchy, on an enabled canvas, not faded to alpha 0 by canvas groups, and
    // its rectangle overlaps the screen.
    static bool IsVisible(GameObject& object);
    // Visible, active, interactable, and a touch at its centre would reach it (no canvas group
    // turns raycasts off over it and no other raycast target covers its centre).
    static bool IsClickable(Button& button);
    // A press at the centre of the object's rectangle would go to the object.
    static bool IsReachable(GameObject& object);

    // The object of the topmost raycast target at a screen point, or null.
    static GameObject* TopmostAt(glm::vec2 screenPoint);

    // Components on objects of that name: active ones first, then inactive ones when asked.
    template <class T>
    static T* FindByName(std::string_view objectName, bool includeInactive = false) {
        for (bool inactive : {false, true}) {
            if (inactive && !includeInactive) break;
            for (T* t : Runtime::Current().FindObjectsOfType<T>(inactive))
                if (t->GetGameObject().Name() == objectName && (inactive || t->GetGameObject().ActiveInHierarchy()))
                    return t;
        }
        return nullptr;
    }
    static Button* FindButton(std::string_view objectName, bool includeInactive = false);
    static Text* FindText(std::string_view objectName, bool includeInactive = false);
    // Every button a person could press now, in scene order.
    static std::vector<Button*> ClickableButtons();
};

}  // namespace engine
