/*
 * Places a CorvelindSessionTimeManager in a loaded scene, moves the clock and checks which session
 * milestones reach the cloud analytics file, and in what order. The two sessionTimeMethod values
 * differ in how often the clock is looked at: once a second, starting one second after creation,
 * or once a frame. One evaluation sends at most one milestone, so the tests count evaluations as
 * well as minutes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "kit/CorvelindSessionTimeManager.h"
#include "tests/kit/AnalyticsTestSupport.h"
#include "tests/kit/KitFixture.h"

namespace {

const std::vector<std::string> AllMilestones = {
    "Session_2_Minutes",  "Session_5_Minutes",  "Session_10_Minutes", "Session_15_Minutes",
    "Session_20_Minutes", "Session_25_Minutes", "Session_30_Minutes", "Session_35_Minutes",
    "Session_40_Minutes", "Session_45_Minutes", "Session_50_Plus"};

// The milestones are read off the application's real clock, so the tests move that clock on
// instead of stepping through minutes of frames.
class SessionTimeTest : public kittest::KitFixture {
protected:
    void Place(const std::string& method) {
        LoadSceneText(R"({"objects": [{"name": "Session", "components": [
            {"type": "CorvelindSessionTimeManager", "sessionTimeMethod": ")" + method + R"("}]}]})");
    }
    std::vector<std::string> Sent() const { return kittest::Texts(kittest::Events(cloud->File())); }
    // Sets an absolute time, not an offset. Called before Place, it makes the manager start late;
    // called after, it makes time leap while the manager runs.
    void JumpTo(double seconds) { runtime->realTime = seconds; }
};

TEST_F(SessionTimeTest, SecondTickEvaluatesFirstOneSecondAfterCreation) {
    JumpTo(150);
    Place("SecondTick");
    Step(0.9);
    EXPECT_TRUE(Sent().empty());
    Step(0.2);
    EXPECT_EQ(Sent(), std::vector<std::string>{"Session_2_Minutes"});
}

TEST_F(SessionTimeTest, NothingAtOneMinuteFiftyNineAndTheTwoMinuteMilestoneAtTheFirstEvaluationAfter) {
    JumpTo(118.85);
    Place("SecondTick");  // evaluations at about 119.9 s, 120.9 s, ...
    Step(1.05);
    EXPECT_TRUE(Sent().empty());
    Step(1);
    EXPECT_EQ(Sent(), std::vector<std::string>{"Session_2_Minutes"});
    // This ends at about 181 s, well short of the 300 s at which the next milestone falls due.
    Step(60);
    EXPECT_EQ(Sent().size(), 1u) << "nothing more before 5 minutes";
}

TEST_F(SessionTimeTest, CreatedLateItCatchesUpOneOverdueMilestonePerEvaluationOldestFirst) {
    struct Case {
        std::string method;
        double offset;  // real seconds from creation to halfway before the first evaluation
        std::function<void()> evaluateOnce;
    };
    // The half second moves the SecondTick case to midway between two ticks, so each Step(1) after
    // it holds exactly one evaluation. EveryFrame needs no offset, as one frame is one evaluation.
    const Case cases[] = {
        {"SecondTick", 0.5, [this] { Step(1); }},
        {"EveryFrame", 0, [this] { Frames(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        std::filesystem::remove(cloud->File());
        // 420 s is past the 2 and 5 minute marks and short of 10, so exactly two milestones are
        // overdue.
        JumpTo(7 * 60);
        Place(c.method);
        if (c.offset > 0) Step(c.offset);
        EXPECT_TRUE(Sent().empty());
        c.evaluateOnce();
        EXPECT_EQ(Sent(), std::vector<std::string>{"Session_2_Minutes"});
        c.evaluateOnce();
        EXPECT_EQ(Sent(), (std::vector<std::string>{"Session_2_Minutes", "Session_5_Minutes"}));
        for (int i = 0; i < 3; ++i) c.evaluateOnce();
        EXPECT_EQ(Sent().size(), 2u) << "10 minutes not reached";
    }
}

TEST_F(SessionTimeTest, EveryFrameSendsEachMilestoneOnTheFirstFrameItsMinuteIsReached) {
    Place("EveryFrame");
    JumpTo(4 * 60 + 59.99);
    Frames(1);
    EXPECT_EQ(Sent(), std::vector<std::string>{"Session_2_Minutes"});
    Frames(1);  // 5:00.006
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Session_2_Minutes", "Session_5_Minutes"}));
}

TEST_F(SessionTimeTest, AllElevenAreSentOnceInOrderAndThenTrackingEnds) {
    Place("SecondTick");
    JumpTo(3 * 60 * 60);  // far past the last milestone
    // Eleven overdue milestones need eleven evaluations, and at one a second 11.5 s has room for
    // them.
    Step(11.5);
    EXPECT_EQ(Sent(), AllMilestones);
    Step(120);
    JumpTo(6 * 60 * 60);
    Step(5);
    EXPECT_EQ(Sent(), AllMilestones) << "nothing after Session_50_Plus";
}

TEST_F(SessionTimeTest, AFailedSendIsLoggedAndNotRetried) {
    Place("EveryFrame");
    cloud->FailNext(1, "no route to the analytics server");
    JumpTo(2 * 60);
    Frames(1);
    EXPECT_EQ(log->CountPart("no route to the analytics server"), 1);
    EXPECT_TRUE(Sent().empty());
    JumpTo(5 * 60);
    Frames(1);
    EXPECT_EQ(Sent(), std::vector<std::string>{"Session_5_Minutes"}) << "the 2-minute milestone counts as sent";
}

}  // namespace
