/*
 * Feeds hand-built SDL events to WindowInput and checks the InputState that comes out, with no
 * window opened. Handle takes in events as they arrive, and Next closes a frame and returns its
 * state, so the order of these calls decides which frame sees what. Held keys and buttons carry
 * over from one Next to the next, while movement and typed text do not. Each test that feeds
 * events makes its own WindowInput, so no state leaks between them.
 */
#include <gtest/gtest.h>

#include "engine/window/WindowInput.h"

using namespace engine;

namespace {
constexpr glm::vec2 Screen{800, 600};

SDL_Event Button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL's y grows downwards, so a negative dy is an upward move. Position and delta are set
// separately and the caller must keep them in step: from (100, 50) to (130, 40) is (30, -10).
SDL_Event Motion(int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    return e;
}

// The left button is the first touch: pressed, dragged, held still and released, in screen
// pixels with the origin at the bottom left, and a drag moves the pointer by the same amount.
TEST(WindowInput, TheMouseIsTheFirstTouchAndThePointer) {
    WindowInput in;
    in.Handle(Button(SDL_MOUSEBUTTONDOWN, 100, 50), Screen);
    InputState s = in.Next();
    ASSERT_EQ(s.touches.size(), 1u);
    EXPECT_EQ(s.touches[0].phase, TouchPhase::Began);
    // The y axis is flipped by the screen height: 600 - 50 = 550.
    EXPECT_EQ(s.touches[0].position, glm::vec2(100, 550));
    EXPECT_TRUE(s.mouseHeld);

    in.Handle(Motion(130, 40, 30, -10), Screen);
    s = in.Next();
    ASSERT_EQ(s.touches.size(), 1u);
    EXPECT_EQ(s.touches[0].phase, TouchPhase::Moved);
    EXPECT_EQ(s.mouseDelta, glm::vec2(30, 10)) << "up on the desktop is up on the screen";
    EXPECT_EQ(s.mousePosition, glm::vec2(130, 560));

    // No event came since the last frame, yet the touch stays because the button is still down.
    s = in.Next();
    EXPECT_EQ(s.touches.at(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(s.mouseDelta, glm::vec2(0));

    in.Handle(Button(SDL_MOUSEBUTTONUP, 130, 40), Screen);
    s = in.Next();
    ASSERT_EQ(s.touches.size(), 1u);
    EXPECT_EQ(s.touches[0].phase, TouchPhase::Ended);
    EXPECT_FALSE(s.mouseHeld);
    // Ended is reported for a single frame, then the touch is gone.
    EXPECT_TRUE(in.Next().touches.empty());
}

// A click quicker than a frame still presses (one frame) and releases (the next), so a button
// sees both.
TEST(WindowInput, AClickWithinOneFrameSpansTwoFrames) {
    WindowInput in;
    in.Handle(Button(SDL_MOUSEBUTTONDOWN, 10, 10), Screen);
    in.Handle(Button(SDL_MOUSEBUTTONUP, 10, 10), Screen);
    // Both events are already in before the first Next, so the release has to wait for the second.
    InputState first = in.Next();
    InputState second = in.Next();
    EXPECT_TRUE(first.mouseHeld);
    EXPECT_EQ(first.touches.at(0).phase, TouchPhase::Began);
    EXPECT_FALSE(second.mouseHeld);
    EXPECT_EQ(second.touches.at(0).phase, TouchPhase::Ended);
}

TEST(WindowInput, KeysAreHeldByTheNamesTheGameReadsAndLetGoWhenFocusGoes) {
    struct Case {
        SDL_Keycode key;
        const char* name;
    };
    for (Case c : {Case{SDLK_w, "w"}, Case{SDLK_a, "a"}, Case{SDLK_s, "s"}, Case{SDLK_d, "d"}, Case{SDLK_UP, "up"},
                   Case{SDLK_DOWN, "down"}, Case{SDLK_LEFT, "left"}, Case{SDLK_RIGHT, "right"},
                   Case{SDLK_SPACE, "space"}, Case{SDLK_BACKSPACE, "backspace"}, Case{SDLK_RETURN, "return"}})
        EXPECT_EQ(WindowInput::KeyName(c.key), c.name);
    // A key without a name gives an empty string.
    EXPECT_EQ(WindowInput::KeyName(SDLK_F7), "");

    WindowInput in;
    in.Handle(Key(SDL_KEYDOWN, SDLK_w), Screen);
    in.Handle(Key(SDL_KEYDOWN, SDLK_LEFT), Screen);
    in.Handle(Button(SDL_MOUSEBUTTONDOWN, 5, 5), Screen);
    InputState s = in.Next();
    EXPECT_EQ(s.keys, (std::set<std::string>{"w", "left"}));
    in.Handle(Key(SDL_KEYUP, SDLK_w), Screen);
    EXPECT_EQ(in.Next().keys, (std::set<std::string>{"left"}));
    // No key-up for left or button-up was sent, so ReleaseAll alone must let go of both. The touch
    // still reports Ended instead of just vanishing.
    in.ReleaseAll();
    s = in.Next();
    EXPECT_TRUE(s.keys.empty());
    EXPECT_FALSE(s.mouseHeld);
    EXPECT_EQ(s.touches.at(0).phase, TouchPhase::Ended);
}

TEST(WindowInput, TypedTextLastsOneFrame) {
    WindowInput in;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "hé");
    in.Handle(e, Screen);
    EXPECT_EQ(in.Next().typed, "hé");
    EXPECT_EQ(in.Next().typed, "");
}

}  // namespace
