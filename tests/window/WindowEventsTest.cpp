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

// Counts the clicks of a button bound to it.
class Clicks final : public Component {
public:
    int count = 0;
    void Add() { ++count; }
    static void Reflect(TypeBuilder<Clicks>& t) { t.Op("Add", &Clicks::Add); }
};

class WindowEventsTest : public window_test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Registry::Register<FocusLog>("FocusLog");
        Registry::Register<Clicks>("Clicks");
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
    EXPECT_EQ(runtime->Options().screenSize, engine::Window::CanvasSize({160, 120}));

    EXPECT_FALSE(window->CloseRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window->PumpEvents(*runtime);
    EXPECT_TRUE(window->CloseRequested());
}

}  // namespace

namespace {

// A click in the window presses the interface's button through the engine's own events, as a
// finger does in the headless runs.
TEST_F(WindowEventsTest, AClickInTheWindowPressesTheButtonUnderIt) {
    ReopenWindow({Width, Height});
    runtime->SetScreenSize({Width, Height});  // one screen pixel a window pixel
    LoadSceneText(R"({"objects": [
      {"id": "clicks", "name": "Clicks", "components": [{"type": "Clicks"}]},
      {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Play", "components": [
          {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
           "anchoredPosition": [20, -20], "sizeDelta": [100, 50]},
          {"type": "Image"}, {"type": "Button", "onClick": [{"target": "clicks", "op": "Add"}]}]}]}]})",
                 "Clickable");
    auto* clicks = Get<Clicks>("Clicks");
    // The button spans x 20..120 and y 20..70 from the window's top left.
    Click(60, 40);
    EXPECT_EQ(clicks->count, 1);
    Click(200, 200);
    EXPECT_EQ(clicks->count, 1) << "a click beside it presses nothing";
}

}  // namespace
