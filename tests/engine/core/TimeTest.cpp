/*
 * Drives the clock by hand, with Step for a span of seconds and Frames for a number of frames, and
 * checks what coroutines, delayed calls and tweens have done by then. Most routines report through
 * a vector or counter that the test owns, and delayed calls through the shared journal. The time
 * scale decides how much game time a real second brings.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "tests/common/SceneFixture.h"
#include "tests/engine/core/TestComponents.h"

using namespace engine;
using coretest::Journal;

namespace {

class Timing : public testing_support::SceneFixture {
protected:
    Timing() {
        coretest::RegisterTestTypes();
        Journal().clear();
    }
};

// The suspended routine keeps only a reference to out, so the vector must live for as long as the
// routine can be resumed.
Routine Waits(std::vector<std::string>& out) {
    co_await WaitForSecondsRealtime{0.5f};
    out.push_back("real");
    co_await WaitForSeconds{0.5f};
    out.push_back("game");
}

TEST_F(Timing, RealWaitsRunAtTimeScaleZeroAndGameWaitsDoNot) {
    std::vector<std::string> out;
    auto* o = GameObject::Create("o");
    auto* r = o->AddComponent<coretest::Recorder>();
    Time::SetTimeScale(0);
    r->StartCoroutine(Waits(out));
    Step(0.4);
    EXPECT_TRUE(out.empty());
    Step(0.2);
    EXPECT_EQ(out, std::vector<std::string>{"real"});
    Step(5);
    EXPECT_EQ(out.size(), 1u) << "game time stands still";
    Time::SetTimeScale(2);
    // With the scale at 2, 0.3 real seconds are 0.6 of game time, enough for the wait of 0.5. The
    // five seconds before counted for nothing at scale 0.
    Step(0.3);
    EXPECT_EQ(out.size(), 2u);
}

Routine Counter(int& n) {
    for (;;) {
        ++n;
        co_await NextFrame{};
    }
}

Routine Child(std::vector<int>& out) {
    out.push_back(1);
    co_await WaitForSeconds{0.1f};
    out.push_back(2);
}

Routine Parent(std::vector<int>& out) {
    // The parent goes on as soon as the child ends, within the same step, so 2 and 3 arrive
    // together.
    co_await Child(out);
    out.push_back(3);
    bool flag = false;
    int frames = 0;
    // The flag stays false, so only the count of tests ends the wait. Testing begins in the frame
    // after the wait starts: two frames give 2, and the third gives 3 and passes.
    co_await WaitUntil{[&] { return ++frames >= 3 || flag; }};
    out.push_back(4);
}

TEST_F(Timing, RoutinesNestAndWaitUntilIsTestedOncePerFrame) {
    std::vector<int> out;
    auto* r = GameObject::Create("o")->AddComponent<coretest::Recorder>();
    r->StartCoroutine(Parent(out));
    // StartCoroutine runs the routine up to its first wait before it returns.
    EXPECT_EQ(out, std::vector<int>{1});
    Step(0.1);
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3}));
    Frames(2);
    EXPECT_EQ(out.size(), 3u);
    Frames(1);
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3, 4}));
}

Routine OwningCondition(std::vector<std::string>& out) {
    std::string word = "a condition that owns a long text on the heap";
    auto ready = [word, &out] { return word.size() > 10 && out.empty(); };
    // The condition owns a copy of the text on the heap, so a copy that was destroyed too early or
    // twice while the routine sleeps would do real damage.
    co_await WaitUntil{ready};
    out.push_back(word);
}

TEST_F(Timing, AConditionThatOwnsItsCapturesSurvivesTheWait) {
    std::vector<std::string> out;
    auto* r = GameObject::Create("o")->AddComponent<coretest::Recorder>();
    r->StartCoroutine(OwningCondition(out));
    Frames(2);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "a condition that owns a long text on the heap");
}

TEST_F(Timing, RoutinesStopWithTheirObject) {
    int n = 0;
    auto* o = GameObject::Create("o");
    auto* r = o->AddComponent<coretest::Recorder>();
    r->StartCoroutine(Counter(n));
    Frames(3);
    // One count at the start and one for each of the three frames.
    EXPECT_EQ(n, 4);
    o->SetActive(false);
    Frames(3);
    EXPECT_EQ(n, 4) << "switched off: stopped";
    o->SetActive(true);
    // Switching the object back on doesn't revive the old routine. The new one counts to 5 at once
    // and to 6 in the next frame; an old one still running would push the total higher.
    r->StartCoroutine(Counter(n));
    Destroy(o);
    Frames(3);
    EXPECT_EQ(n, 6) << "runs once more in the frame of the Destroy call, then never";
}

TEST_F(Timing, StopAllCoroutinesFromInsideARoutine) {
    int n = 0;
    auto* r = GameObject::Create("o")->AddComponent<coretest::Recorder>();
    // The lambda takes what it needs as parameters, because those are copied into the coroutine
    // frame; captures would stay in the lambda object, which the routine could outlive.
    auto self = [](coretest::Recorder* rec, int& count) -> Routine {
        ++count;
        co_await NextFrame{};
        ++count;
        // Stopping doesn't cut the routine off on the spot: it runs on to its next wait and isn't
        // resumed from there, so the last increment is never reached.
        rec->StopAllCoroutines();
        co_await NextFrame{};
        ++count;
    };
    r->StartCoroutine(self(r, n));
    Frames(5);
    EXPECT_EQ(n, 2);
}

TEST_F(Timing, DelayedCallsRunWhileTheObjectIsOffAndCancelPerComponent) {
    auto* o = GameObject::Create("o");
    auto* r = o->AddComponent<coretest::Recorder>();
    r->label = "d";
    r->Invoke("Ping", 1.0f);
    o->SetActive(false);
    Step(0.9);
    EXPECT_TRUE(std::find(Journal().begin(), Journal().end(), "d:Ping") == Journal().end());
    Step(0.2);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "d:Ping"), 1);

    r->Invoke("Ping", 0.5f);
    r->Invoke("Ping", 0.7f);
    EXPECT_TRUE(r->IsInvoking("Ping"));
    // Drops both pending calls, although they share a name; the count below stays at the one call
    // made earlier.
    r->CancelInvoke();
    Step(1);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "d:Ping"), 1);
    r->Invoke("NoSuchOp", 0.1f);
    // No time has passed since the call, so an unknown operation is reported when it is asked for,
    // not when it falls due.
    EXPECT_TRUE(log->ContainsPart("NoSuchOp couldn't be called"));
}

TEST_F(Timing, DelayedCallsCountGameSeconds) {
    auto* r = GameObject::Create("o")->AddComponent<coretest::Recorder>();
    r->label = "g";
    Time::SetTimeScale(0.5f);
    r->Invoke("Ping", 1.0f);
    // At half speed 1.5 real seconds make 0.75 game seconds, too few for the delay of 1. The 0.6
    // that follow bring it to 1.05.
    Step(1.5);
    EXPECT_TRUE(Journal().empty() || Journal().back() != "g:Ping");
    Step(0.6);
    EXPECT_EQ(Journal().back(), "g:Ping");
}

TEST_F(Timing, TweenReachesItsEndAndCallsBackOnce) {
    auto* o = GameObject::Create("o");
    int done = 0;
    Tweens::Move(o->GetTransform(), {0, 0, 10}, 0.5f).OnComplete([&] { ++done; });
    Step(0.25);
    float mid = o->GetTransform().Position().z;
    // Halfway through, an out-quad curve stands at 1 - 0.5 * 0.5 = 0.75, so z is about 7.5.
    EXPECT_GT(mid, 5.0f) << "out-quad runs ahead of linear";
    EXPECT_LT(mid, 10.0f);
    Step(0.3);
    EXPECT_FLOAT_EQ(o->GetTransform().Position().z, 10.0f);
    // Time beyond the end, to show that the callback doesn't come a second time.
    Step(0.5);
    EXPECT_EQ(done, 1);
}

TEST_F(Timing, TweenOfADestroyedObjectEndsSilently) {
    auto* o = GameObject::Create("o");
    int done = 0;
    Tweens::Scale(o->GetTransform(), {2, 2, 2}, 0.5f).OnComplete([&] { ++done; });
    Destroy(o);
    Step(1);
    // The end of the tween isn't a completion here, so the callback stays out, and the tween must
    // also leave the running list.
    EXPECT_EQ(done, 0);
    EXPECT_EQ(runtime->GetTweens().RunningCount(), 0u);
}

}  // namespace
