/*
 * Gathers SDL events between frames and turns them into one InputState a frame, with the left
 * button played as a single touch. Handle and ReleaseAll note what happened, and Next alone moves
 * the held state on, by at most one press or release a call. Movement and typed text are cleared
 * by Next, while keys and the position carry over.
 */
#include "engine/window/WindowInput.h"

#include <cctype>

namespace engine {

std::string WindowInput::KeyName(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP: return "up";
        case SDLK_DOWN: return "down";
        case SDLK_LEFT: return "left";
        case SDLK_RIGHT: return "right";
        case SDLK_SPACE: return "space";
        case SDLK_BACKSPACE: return "backspace";
        case SDLK_RETURN: return "return";
        case SDLK_KP_ENTER: return "enter";
        case SDLK_ESCAPE: return "escape";
        case SDLK_TAB: return "tab";
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return "shift";
        default: break;
    }
    // SDL's codes for letters and digits are their ASCII values, so the cast gives the name
    // directly, in lower case.
    if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9))
        return std::string(1, static_cast<char>(key));
    return {};
}

void WindowInput::Handle(const SDL_Event& e, glm::vec2 screen, glm::vec2 scale) {
    // Flips y: with a screen height of 1350 and a scale of 2, window y 100 becomes 1350 - 200 =
    // 1150.
    auto toScreen = [&](int x, int y) {
        return glm::vec2(static_cast<float>(x) * scale.x, screen.y - static_cast<float>(y) * scale.y);
    };
    switch (e.type) {
        case SDL_MOUSEMOTION: {
            glm::vec2 p = toScreen(e.motion.x, e.motion.y);
            // Summed, as several motions can arrive in one frame; y is negated to match the
            // flipped positions.
            delta += glm::vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)) * scale;
            moved = moved || p != position;
            position = p;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            position = toScreen(e.button.x, e.button.y);
            // While held, a press counts only if a release is already waiting, so a quick second
            // click is kept.
            if (!held || released) pressed = true;
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            position = toScreen(e.button.x, e.button.y);
            // A release without a known press is ignored.
            if (held || pressed) released = true;
            break;
        case SDL_KEYDOWN:
            if (auto name = KeyName(e.key.keysym.sym); !name.empty()) keys.insert(name);
            break;
        case SDL_KEYUP:
            if (auto name = KeyName(e.key.keysym.sym); !name.empty()) keys.erase(name);
            break;
        case SDL_TEXTINPUT: typed += e.text.text; break;
        default: break;
    }
}

void WindowInput::ReleaseAll() {
    keys.clear();
    if (held || pressed) released = true;
}

// A click within one frame sets pressed and released together: the first call sends Began and
// leaves released set, the second sends Ended.
InputState WindowInput::Next() {
    InputState s;
    s.mousePosition = position;
    s.mouseDelta = delta;
    s.keys = keys;
    s.typed = std::move(typed);
    typed.clear();
    Touch touch;
    touch.fingerId = 0;
    touch.position = position;
    // Whatever happened first goes out first: a release of a held button before a new press, a
    // press before its own release (a click shorter than a frame spans two frames).
    if (held && released) {
        held = false;
        released = false;
        touch.phase = TouchPhase::Ended;
        s.touches.push_back(touch);
    } else if (pressed) {
        held = true;
        pressed = false;
        touch.phase = TouchPhase::Began;
        s.touches.push_back(touch);
    } else if (held) {
        touch.phase = moved ? TouchPhase::Moved : TouchPhase::Stationary;
        s.touches.push_back(touch);
    }
    // Taken after the change: true with Began, false with Ended.
    s.mouseHeld = held;
    delta = glm::vec2(0.0f);
    moved = false;
    return s;
}

}  // namespace engine
