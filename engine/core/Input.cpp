/*
 * Holds the player's input as three file-wide snapshots: the one fed for the coming frame, the
 * current one and the one before it. Feed only parks a state; BeginFrame makes it current, and the
 * pressed and released queries compare current with previous. BeginFrame must therefore run once
 * per frame, before the queries. Nothing here is locked, so feeding and reading belong on one
 * thread.
 */
#include "engine/core/Input.h"

#include "engine/core/Runtime.h"

namespace engine {
namespace {
InputState currentState;
InputState previousState;
InputState nextState;
bool hasNext = false;
bool mobile = false;
}  // namespace

void Input::Feed(const InputState& next) {
    // A second feed before the next frame replaces the first whole; nothing is merged.
    nextState = next;
    hasNext = true;
}

void Input::Reset() {
    currentState = previousState = nextState = InputState{};
    hasNext = false;
}

void Input::BeginFrame() {
    // The frame's state becomes what was fed last; without a feed, held things stay held and
    // finished touches are gone.
    {
        // Copied with or without a feed, so that a press lasts one frame: held in both snapshots
        // no longer counts as down.
        previousState = currentState;
        if (hasNext) {
            currentState = nextState;
            hasNext = false;
        } else {
            currentState.mouseDelta = {0, 0};
            currentState.typed.clear();
            // A touch that ended or was cancelled is gone the frame after.
            std::erase_if(currentState.touches,
                          [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
            // Without a feed a remaining touch has not moved: Began in one frame reads Stationary
            // in the next, so one tap does not start twice.
            for (auto& t : currentState.touches)
                if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
        }
    }
}

const InputState& Input::Current() { return currentState; }
const InputState& Input::Previous() { return previousState; }

int Input::TouchCount() { return static_cast<int>(currentState.touches.size()); }
Touch Input::GetTouch(int index) {
    if (index < 0 || index >= TouchCount()) return {};
    return currentState.touches[static_cast<size_t>(index)];
}
bool Input::GetMouseButton(int button) { return button == 0 && currentState.mouseHeld; }
bool Input::GetMouseButtonDown(int button) { return button == 0 && currentState.mouseHeld && !previousState.mouseHeld; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && !currentState.mouseHeld && previousState.mouseHeld; }
glm::vec2 Input::MousePosition() { return currentState.mousePosition; }
glm::vec2 Input::MouseDelta() { return currentState.mouseDelta; }
bool Input::GetKey(const std::string& key) { return currentState.keys.count(key) > 0; }
bool Input::GetKeyDown(const std::string& key) {
    return currentState.keys.count(key) > 0 && previousState.keys.count(key) == 0;
}
const std::string& Input::TypedText() { return currentState.typed; }
glm::vec2 Input::MoveStick() { return currentState.moveStick; }
bool Input::IsMobilePlatform() { return mobile; }
void Input::SetMobilePlatform(bool m) { mobile = m; }
glm::vec2 Input::ScreenSize() {
    return Runtime::HasCurrent() ? Runtime::Current().Options().screenSize : glm::vec2(1920, 1080);
}

}  // namespace engine
