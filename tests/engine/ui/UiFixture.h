/*
 * Builds canvases, images and buttons from code and drives them with a simulated finger, one frame
 * per fed input state. A canvas object serves as the root parent, and elements are placed by their
 * offset from the parent's centre. A gesture is a series of frames, and a ClickCounter attached
 * beforehand records what the button reports.
 */
#pragma once
#include <glm/glm.hpp>
#include <string>

#include "engine/core/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/common/SceneFixture.h"

namespace testing_support {

// Interface objects built in code, and a finger that presses them by feeding input.
class UiFixture : public SceneFixture {
protected:
    engine::GameObject* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        auto* o = engine::GameObject::Create(name);
        o->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
        return o;
    }
    // A centred element: anchors and pivot in the middle of the parent.
    engine::RectTransform& MakeRect(const std::string& name, engine::GameObject& parent, glm::vec2 position,
                                    glm::vec2 size) {
        auto* o = engine::GameObject::Create(name, &parent.GetTransform());
        auto& rt = engine::RectTransform::Require(*o);
        rt.anchoredPosition = position;
        rt.sizeDelta = size;
        return rt;
    }
    engine::Button* MakeButton(const std::string& name, engine::GameObject& parent, glm::vec2 position,
                               glm::vec2 size = {200, 100}) {
        auto& rt = MakeRect(name, parent, position, size);
        // The image gives the button an area that raycasts can hit; without a graphic on it or a
        // child, a tap would find nothing.
        rt.GetGameObject().AddComponent<engine::Image>();
        return rt.GetGameObject().AddComponent<engine::Button>();
    }

    // The state holds just this one touch, and the default finger number stays the same between
    // calls, so successive calls continue one gesture.
    void Feed(glm::vec2 at, engine::TouchPhase phase, int finger = 0) {
        engine::InputState s;
        s.touches.push_back({finger, at, phase});
        engine::Input::Feed(s);
        runtime->Frame();
    }
    void Lift() {
        engine::Input::Feed({});
        runtime->Frame();
    }
    void Tap(glm::vec2 at) {
        Feed(at, engine::TouchPhase::Began);
        Feed(at, engine::TouchPhase::Ended);
        // Ends with a frame without touches, so the finger is gone before the next input.
        Lift();
    }
    // Screen centre of the default 1920 x 1080 screen.
    static constexpr glm::vec2 kCentre{960, 540};
};

// Counts the clicks of a button.
struct ClickCounter {
    int clicks = 0;
    // The listener keeps a pointer to this counter and is not removed with it, so the counter must
    // outlive later clicks or the listeners must be cleared first.
    explicit ClickCounter(engine::Button& b) {
        b.onClick.AddListener([this] { ++clicks; });
    }
    // A copy would stay at its old count, since the button's listener goes on counting into the
    // original.
    ClickCounter(const ClickCounter&) = delete;
    ClickCounter& operator=(const ClickCounter&) = delete;
};

}  // namespace testing_support
