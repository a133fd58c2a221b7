#pragma once
#include <glm/glm.hpp>
#include <set>
#include <string>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};  // screen pixels, origin bottom left
    TouchPhase phase = TouchPhase::Began;
};

// What the player's hands did this frame, as the game reads it. The headless driver and the
// window feed it; InputState is what they write for the next frame.
struct InputState {
    std::vector<Touch> touches;
    bool mouseHeld = false;
    glm::vec2 mousePosition{0.0f};
    glm::vec2 mouseDelta{0.0f};
    std::set<std::string> keys;  // names: "w", "a", "s", "d", "up", "left", "space", ...
    glm::vec2 moveStick{0.0f};   // virtual stick, -1..1 on each axis
    std::string typed;           // characters typed this frame, UTF-8 (for text fields)
};

class Input {
public:
    static int TouchCount();
    static Touch GetTouch(int index);
    static bool GetMouseButton(int button);    // held this frame (button 0 only)
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);  // released this frame
    static glm::vec2 MousePosition();
    static glm::vec2 MouseDelta();
    static bool GetKey(const std::string& key);
    static bool GetKeyDown(const std::string& key);  // pressed this frame
    static const std::string& TypedText();           // characters typed this frame
    static glm::vec2 MoveStick();
    static bool IsMobilePlatform();
    static void SetMobilePlatform(bool mobile);
    static glm::vec2 ScreenSize();

    // Feeding: the state for the coming frame.
    static void Feed(const InputState& next);
    static void BeginFrame();  // the frame loop's; makes the fed state current
    static void Reset();
    static const InputState& Current();
    static const InputState& Previous();
};

}  // namespace engine
