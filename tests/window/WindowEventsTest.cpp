#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Reflection.h"
#include "tests/window/WindowFixture.h"

using namespace engine;

namespace {

// Records the focus moments it gets.
class FocusLog final : public Component {
public:
    std::vector<bool> moments;
    void OnApplicationFocus(bool focused) override { moments.push_back(focused); }
    static void Reflect(TypeBuilder<FocusLog>&) {}
};

void PushWindowEvent(Uint8 event, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

class WindowEventsTest : public window_test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Registry::Register<FocusLog>("FocusLog");
        LoadSceneText(R"({"objects": [{"name": "Log", "components": [{"type": "FocusLog"}]}]})");
        window->PumpEvents(*runtime);  // whatever the desktop sent on opening
        focus = Get<FocusLog>("Log");
        focus->moments.clear();
    }
    FocusLog* focus = nullptr;
};

// The desktop's focus changes are the engine's focus moments; minimising and a size without area
// stop the drawing, the game goes on, and a close request is reported for the run to end.
TEST_F(WindowEventsTest, FocusSizeAndCloseReachTheEngine) {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    window->PumpEvents(*runtime);
    EXPECT_EQ(focus->moments, (std::vector<bool>{false, true}));

    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    window->PumpEvents(*runtime);
    EXPECT_FALSE(window->Draw(*runtime));
    Frames(2);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 0, 0);
    window->PumpEvents(*runtime);
    EXPECT_FALSE(window->Draw(*runtime));
    EXPECT_EQ(runtime->Options().screenSize, glm::vec2(Width, Height));
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 160, 120);
    window->PumpEvents(*runtime);
    EXPECT_TRUE(window->Draw(*runtime));
    EXPECT_EQ(runtime->Options().screenSize, glm::vec2(160, 120));

    EXPECT_FALSE(window->CloseRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window->PumpEvents(*runtime);
    EXPECT_TRUE(window->CloseRequested());
}

}  // namespace
