/*
 * Checks the scheduler that delivers delayed callbacks, either from Pump on the caller's thread or
 * from a thread of its own. In synchronous mode the clock moves only through Pump, which makes
 * order and times exact. In own-thread mode tests wait for idleness and then stop the scheduler,
 * which discards what is left.
 */
#include "engine/services/CallbackScheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

TEST(CallbackSchedulerTest, SynchronousRunsDueWorkInTimeOrderThenInScheduleOrder) {
    CallbackScheduler scheduler(DeliveryMode::Synchronous, "test");
    std::vector<int> order;
    scheduler.Schedule(0.5, [&] { order.push_back(3); });
    scheduler.Schedule(0.2, [&] { order.push_back(1); });
    scheduler.Schedule(0.2, [&] { order.push_back(2); });
    scheduler.Schedule(2.0, [&] { order.push_back(9); });

    EXPECT_TRUE(order.empty()) << "nothing runs inside Schedule";
    EXPECT_EQ(scheduler.Pump(0.1), 0);
    // The clock reaches 0.1 + 0.4 = 0.5, and work due at exactly that time is included. The two
    // items due at 0.2 keep the order in which they were scheduled.
    EXPECT_EQ(scheduler.Pump(0.4), 3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(scheduler.Now(), 0.5);
    EXPECT_EQ(scheduler.PendingCount(), 1u);
    scheduler.Pump(10);
    EXPECT_EQ(order.back(), 9);
    EXPECT_DOUBLE_EQ(scheduler.Now(), 10.5);
}

TEST(CallbackSchedulerTest, WorkScheduledWhilePumpingRunsWhenItFallsInsideTheStep) {
    CallbackScheduler scheduler(DeliveryMode::Synchronous, "test");
    std::vector<double> times;
    scheduler.Schedule(0.1, [&] {
        // During a callback the clock shows the time that callback was due, 0.1, and not the end
        // of the step. The follow-up is therefore due at 0.4 and still runs, while the other is
        // due at 5.1 and stays pending.
        times.push_back(scheduler.Now());
        scheduler.Schedule(0.3, [&] { times.push_back(scheduler.Now()); });  // due at 0.4
        scheduler.Schedule(5.0, [&] { times.push_back(scheduler.Now()); });  // outside the step
        EXPECT_EQ(scheduler.Pump(100), 0) << "a nested pump does nothing";
    });
    EXPECT_EQ(scheduler.Pump(1.0), 2);
    EXPECT_EQ(times, (std::vector<double>{0.1, 0.4}));
}

TEST(CallbackSchedulerTest, AFailingCallbackIsLoggedAndDeliveryGoesOn) {
    LogCapture log;
    CallbackScheduler scheduler(DeliveryMode::Synchronous, "test SDK");
    bool after = false;
    scheduler.Schedule(0, [] { throw std::runtime_error("boom"); });
    // Due at the same moment as the failing callback but scheduled later, so it runs only if the
    // exception is caught for each callback separately.
    scheduler.Schedule(0, [&] { after = true; });
    scheduler.Pump(0);
    EXPECT_TRUE(log.Contains("test SDK callback failed: boom"));
    EXPECT_TRUE(after);
}

TEST(CallbackSchedulerTest, OwnThreadDeliversOnAnotherThreadAndStopDropsTheRest) {
    std::atomic<bool> ran{false};
    std::thread::id where;
    {
        CallbackScheduler scheduler(DeliveryMode::OwnThread, "test");
        scheduler.Schedule(0.01, [&] {
            where = std::this_thread::get_id();
            EXPECT_TRUE(scheduler.OnDeliveryThread());
            // Set last, so that a reader who sees true also sees the thread id, which is not
            // atomic itself.
            ran = true;
        });
        EXPECT_EQ(scheduler.Pump(10), 0) << "pumping belongs to synchronous mode";
        // Without this wait, Stop could discard the first callback before it had run.
        ASSERT_TRUE(scheduler.WaitUntilIdle(5));
        // An hour's delay keeps this item pending until Stop removes it.
        scheduler.Schedule(3600, [] { ADD_FAILURE() << "dropped work ran"; });
        scheduler.Stop();
        scheduler.Schedule(0, [] { ADD_FAILURE() << "work scheduled after Stop ran"; });
        EXPECT_EQ(scheduler.PendingCount(), 0u);
    }
    ASSERT_TRUE(ran);
    EXPECT_NE(where, std::this_thread::get_id());
}

}  // namespace
}  // namespace engine
