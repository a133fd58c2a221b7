#pragma once
#include <SDL2/SDL_events.h>

#include <glm/glm.hpp>
#include <set>
#include <string>

#include "engine/core/Input.h"

namespace engine {

// Turns a desktop's events into what the game reads: the left mouse button is the first touch
// and the pointer (so a drag looks around as a finger does on a phone), keys are held by name
// ("w", "up", "space", "return", ...), typed text is collected. Positions come in window pixels
// (origin top left) and go out in screen pixels (origin bottom left), `scale` screen pixels to a
// window pixel.
class WindowInput {
public:
    void Handle(const SDL_Event& event, glm::vec2 screenSize, glm::vec2 scale = glm::vec2(1));
    // The state for the coming frame; clears what lasts one frame.
    InputState Next();
    // Lets go of every key and the button (focus lost: the releases will not arrive).
    void ReleaseAll();

    // The name the game reads for a key; empty for keys it does not use.
    static std::string KeyName(SDL_Keycode key);

private:
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    bool held = false;        // the button as the game sees it
    bool pressed = false;     // went down since the last frame
    bool released = false;    // went up since the last frame
    bool moved = false;
    std::set<std::string> keys;
    std::string typed;
};

}  // namespace engine
