/*
 * Checks the contract of a task that can be finished once, from whichever thread, while its
 * continuations wait for the main-thread queue. Finishing a task or attaching to a finished one
 * merely queues work; Drain runs it on the calling thread. Attaching returns a further task that
 * reports how the continuation itself went. The queue is static, so the fixture clears it before
 * and after each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/remote/Task.h"

namespace {

using engine::MainThreadQueue;
using engine::Task;
using engine::TaskStatus;

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override { MainThreadQueue::Clear(); }
    void TearDown() override { MainThreadQueue::Clear(); }
    engine::LogCapture log;
};

TEST_F(TaskTest, ContinuationsRunOnlyWhenTheMainThreadDrains) {
    Task<int> task;
    std::vector<std::string> ran;
    task.ContinueOnMainThread([&](const Task<int>& t) { ran.push_back("before:" + std::to_string(t.Result())); });
    EXPECT_TRUE(task.Complete(42));
    EXPECT_TRUE(ran.empty());  // not inside Complete
    task.ContinueOnMainThread([&](const Task<int>& t) { ran.push_back("after:" + std::to_string(t.Result())); });
    EXPECT_TRUE(ran.empty());  // not inside ContinueOnMainThread either
    EXPECT_EQ(MainThreadQueue::Drain(), 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"before:42", "after:42"}));
    EXPECT_EQ(MainThreadQueue::Drain(), 0);  // each ran once
}

TEST_F(TaskTest, TheFirstEndWins) {
    // The function pointer lets one loop try all three endings; the lambdas can convert to it
    // because they capture nothing.
    struct Case {
        const char* name;
        void (*finish)(Task<int>&);
        TaskStatus status;
        std::string error;
        int result;
    };
    const Case cases[] = {
        {"complete", [](Task<int>& t) { t.Complete(7); }, TaskStatus::Completed, "", 7},
        {"fault", [](Task<int>& t) { t.Fault("no network"); }, TaskStatus::Faulted, "no network", 0},
        {"cancel", [](Task<int>& t) { t.Cancel(); }, TaskStatus::Cancelled, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task<int> task;
        EXPECT_FALSE(task.IsDone());
        c.finish(task);
        // Later attempts return false and must leave status, error and result as the first ending
        // set them. A task that faulted or was cancelled keeps the default result, 0 for an int.
        EXPECT_FALSE(task.Complete(99));
        EXPECT_FALSE(task.Fault("late"));
        EXPECT_FALSE(task.Cancel());
        EXPECT_EQ(task.Status(), c.status);
        EXPECT_TRUE(task.IsDone());
        EXPECT_EQ(task.Error(), c.error);
        EXPECT_EQ(task.Result(), c.result);
        int calls = 0;
        task.ContinueOnMainThread([&](const Task<int>& seen) {
            ++calls;
            EXPECT_TRUE(seen.SameAs(task));
        });
        MainThreadQueue::Drain();
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(TaskTest, ContinuationTaskReportsWhatTheContinuationDid) {
    Task<> source;
    Task<> fine = source.ContinueOnMainThread([](const Task<>&) {});
    Task<> broken = source.ContinueOnMainThread([](const Task<>&) { throw std::runtime_error("handler broke"); });
    source.Complete();
    // The source has ended, but this task stands for the continuation, which has not run yet.
    EXPECT_FALSE(fine.IsDone());
    MainThreadQueue::Drain();
    EXPECT_TRUE(fine.IsCompleted());
    // The exception is caught during the drain: its text becomes the task's error and also goes to
    // the log, and Drain returns normally.
    EXPECT_TRUE(broken.IsFaulted());
    EXPECT_EQ(broken.Error(), "handler broke");
    EXPECT_TRUE(log.Contains("task continuation failed: handler broke"));
}

TEST_F(TaskTest, TaskFinishedOnAnotherThreadContinuesOnTheDrainingThread) {
    constexpr int count = 16;
    std::vector<Task<int>> tasks(count);
    std::atomic<int> ran{0};
    int sum = 0;  // touched by the continuations only, so on this thread only
    const auto mainThread = std::this_thread::get_id();
    // All continuations are attached before the worker starts, and the vector is not resized
    // afterwards, so the worker's references stay valid.
    for (auto& task : tasks)
        task.ContinueOnMainThread([&](const Task<int>& done) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            sum += done.Result();
            ran.fetch_add(1);
        });
    std::thread worker([&] {
        for (int i = 0; i < count; ++i) tasks[i].Complete(i + 1);
    });
    while (ran.load() < count) {
        MainThreadQueue::Drain();
        std::this_thread::yield();
    }
    worker.join();
    // The worker completes the tasks with 1 to 16, so the sum is 16 * 17 / 2 = 136 if each
    // continuation ran exactly once.
    EXPECT_EQ(sum, count * (count + 1) / 2);
}

}  // namespace
