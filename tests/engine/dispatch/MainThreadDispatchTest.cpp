/*
 * Checks the two ways to hand work to the main thread: the dispatcher component, made from a
 * template, and the static queue that the frame loop runs itself. Tests post small functions, from
 * their own thread or from several others, then run frames and read in a Ledger what ran, where
 * and in which order. Work runs only while frames do, so each check comes after at least one
 * frame.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Resources.h"
#include "tests/common/SceneFixture.h"

namespace {

using engine::MainThreadDispatcher;
using engine::MainThreadQueue;

// Work handed to the main thread: where it ran and in which order.
struct Ledger {
    // Takes no lock, which holds only as long as all work runs on one thread; offMainThread is
    // there to tell when it doesn't.
    std::vector<int> order;
    std::map<int, std::vector<int>> perSender;  // sender -> its items in the order they ran
    int offMainThread = 0;
    // Whichever thread creates the ledger counts as the main one, so it has to be made in the test
    // body and not in a sender.
    std::thread::id mainThread = std::this_thread::get_id();

    void Ran(int sender, int item) {
        if (std::this_thread::get_id() != mainThread) ++offMainThread;
        order.push_back(item);
        perSender[sender].push_back(item);
    }
};

class MainThreadDispatchTest : public testing_support::SceneFixture {
protected:
    // The queue is static and outlives a test. Work left in it would refer to locals of a test
    // that has ended, so it is emptied both before and after.
    MainThreadDispatchTest() { MainThreadQueue::Clear(); }
    ~MainThreadDispatchTest() override { MainThreadQueue::Clear(); }

    MainThreadDispatcher& MakeDispatcher() {
        LoadSceneText(R"({"objects": []})", "Empty");
        engine::GameObject* made = engine::Resources::Instantiate(MainThreadDispatcher::TemplateName);
        // EXPECT rather than ASSERT, as the ASSERT macros return without a value and this function
        // has to return a reference.
        EXPECT_NE(made, nullptr);
        EXPECT_TRUE(MainThreadDispatcher::Exists());
        return *MainThreadDispatcher::Instance();
    }

    // Several threads hand over `perThread` items each through post(sender, item); the main
    // thread keeps running frames meanwhile.
    template <class Post>
    void FromThreads(int threads, int perThread, Post post, Ledger& ledger) {
        std::atomic<int> finished{0};
        std::vector<std::thread> senders;
        for (int t = 0; t < threads; ++t)
            senders.emplace_back([&, t] {
                // Numbers are unique across senders: with 500 each, item 3 of sender 2 is 1003.
                for (int i = 0; i < perThread; ++i) post(t, t * perThread + i);
                // Counted only after the last post, so once all have finished, no more work can
                // arrive.
                ++finished;
            });
        while (finished.load() < threads) Frames(1);
        for (auto& s : senders) s.join();
        // The last items may have come in after the final frame of the loop took its work; these
        // frames run what is left.
        Frames(2);
        // Leaves only this helper on failure, so the calling test still goes on to its own checks.
        ASSERT_EQ(ledger.order.size(), static_cast<size_t>(threads * perThread));
    }
};

TEST_F(MainThreadDispatchTest, TheTemplateMakesADispatcherThatSurvivesSceneLoads) {
    EXPECT_FALSE(MainThreadDispatcher::Exists());
    MainThreadDispatcher& dispatcher = MakeDispatcher();
    LoadSceneText(R"({"objects": []})", "Next");
    ASSERT_TRUE(MainThreadDispatcher::Exists());
    EXPECT_EQ(MainThreadDispatcher::Instance(), &dispatcher);

    // A second one does not take the first one's place.
    engine::Resources::Instantiate(MainThreadDispatcher::TemplateName);
    EXPECT_EQ(MainThreadDispatcher::Instance(), &dispatcher);

    engine::Destroy(&dispatcher.GetGameObject());
    // The destruction takes effect with the frame, so the dispatcher is looked for only after one
    // has run.
    Frames(1);
    EXPECT_FALSE(MainThreadDispatcher::Exists());
}

TEST_F(MainThreadDispatchTest, DispatcherRunsWorkInOrderAndLaterWorkTheNextFrame) {
    MainThreadDispatcher& dispatcher = MakeDispatcher();
    Ledger ledger;
    for (int i = 0; i < 5; ++i)
        dispatcher.Enqueue([&, i] {
            ledger.Ran(0, i);
            // Posted while the queue is being worked off. If it ran in the same frame, 100 would
            // follow 4 in the first check; and work that keeps queueing itself would never let the
            // frame end.
            if (i == 2) dispatcher.Enqueue([&] { ledger.Ran(0, 100); });
        });
    Frames(1);
    EXPECT_EQ(ledger.order, (std::vector<int>{0, 1, 2, 3, 4})) << "work queued meanwhile waits a frame";
    Frames(1);
    EXPECT_EQ(ledger.order.back(), 100);
}

TEST_F(MainThreadDispatchTest, AFailingPieceOfWorkDoesNotDropTheRest) {
    MainThreadDispatcher& dispatcher = MakeDispatcher();
    Ledger ledger;
    dispatcher.Enqueue([&] { ledger.Ran(0, 1); });
    dispatcher.Enqueue([] { throw std::runtime_error("broken"); });
    // Not derived from std::exception, so a handler for that type alone would miss it. It has no
    // message either, hence the "unknown exception" in the log.
    dispatcher.Enqueue([] { throw 7; });
    dispatcher.Enqueue([&] { ledger.Ran(0, 2); });
    MainThreadQueue::Post([&] { ledger.Ran(1, 3); });
    MainThreadQueue::Post([] { throw 7; });
    MainThreadQueue::Post([&] { ledger.Ran(1, 4); });
    Frames(1);
    // Sender 0 stands for the dispatcher and sender 1 for the queue; in both, the work after the
    // throwing piece still runs.
    EXPECT_EQ(ledger.perSender[0], (std::vector<int>{1, 2}));
    EXPECT_EQ(ledger.perSender[1], (std::vector<int>{3, 4}));
    EXPECT_TRUE(log->Contains("Exception in a queued main-thread call: broken"));
    EXPECT_TRUE(log->Contains("main-thread work failed: unknown exception"));
}

TEST_F(MainThreadDispatchTest, WorkFromOtherThreadsRunsOnTheMainThreadInEachSendersOrder) {
    MainThreadDispatcher& dispatcher = MakeDispatcher();
    Ledger ledger;
    // Sender and item are captured by value, because the work runs later, when the parameters of
    // this call are gone. The ledger outlives the frames and can be held by reference.
    FromThreads(4, 500, [&](int sender, int item) { dispatcher.Enqueue([&ledger, sender, item] { ledger.Ran(sender, item); }); },
                ledger);
    EXPECT_EQ(ledger.offMainThread, 0);
    // How the senders interleave depends on the scheduler and isn't checked. Within one sender the
    // order is fixed: sender 3 must give 1500 up to 1999 in turn.
    for (auto& [sender, items] : ledger.perSender) {
        ASSERT_EQ(items.size(), 500u);
        for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i], sender * 500 + static_cast<int>(i));
    }
}

// No dispatcher is created here, so the frames alone must empty the queue.
TEST_F(MainThreadDispatchTest, TheFrameLoopsQueueTakesWorkFromOtherThreadsTheSameWay) {
    Ledger ledger;
    FromThreads(4, 500, [&](int sender, int item) { MainThreadQueue::Post([&ledger, sender, item] { ledger.Ran(sender, item); }); },
                ledger);
    EXPECT_EQ(ledger.offMainThread, 0);
    for (auto& [sender, items] : ledger.perSender)
        for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i], sender * 500 + static_cast<int>(i));
}

}  // namespace
