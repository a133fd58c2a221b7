/*
 * Pins down how AdControllerEvent keeps and calls its listeners: order, duplicates, removal,
 * exceptions, arguments and use from several threads. A listener is given as an object with a
 * member function, or as a callable with the address of some variable as its key. Removal goes by
 * that identity, so the tests unsubscribe with a freshly built value instead of keeping the one
 * they added.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kit/AdController.h"
#include "kit/AdControllerEvent.h"

namespace {

using kit::AdControllerDelegate;
using kit::AdControllerEvent;

struct Listener {
    std::vector<std::string>* calls;
    std::string name;
    void Hear() { calls->push_back(name); }
    void Other() { calls->push_back(name + ".Other"); }
};

TEST(AdControllerEventTest, RaisingWithoutListenersDoesNothing) {
    AdControllerEvent<> event;
    EXPECT_FALSE(event.HasListeners());
    event.Raise();
    kit::AdController::crossPromotiongMethod.Raise();  // never raised by the kit, harmless
    EXPECT_EQ(event.Count(), 0u);
}

TEST(AdControllerEventTest, ListenersRunInSubscriptionOrderAndEqualOnesCountTwice) {
    std::vector<std::string> calls;
    Listener a{&calls, "a"}, b{&calls, "b"};
    AdControllerEvent<> event;
    event.Add({&a, &Listener::Hear});
    event.Add({&b, &Listener::Hear});
    event.Add({&a, &Listener::Hear});
    // Same object, other member function: this is a different listener, so it survives the removal
    // of Hear below.
    event.Add({&a, &Listener::Other});
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a", "a.Other"}));

    calls.clear();
    event.Remove({&a, &Listener::Hear});  // the last of the two equal ones
    event.Remove({&b, &Listener::Other});  // not subscribed: nothing
    event.Raise();
    // Had the first "a" been removed instead, the order would be b, a, a.Other.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a.Other"}));
}

TEST(AdControllerEventTest, AListenerRemovedDuringARaiseStillRunsInThatRaiseOnly) {
    std::vector<std::string> calls;
    Listener second{&calls, "second"};
    AdControllerEvent<> event;
    int key = 0;
    // The first raise still reaches "second" because it works on the list as it stood at the
    // start. The second raise reads the shortened list, and its own Remove finds nothing.
    event.Add({[&] {
                   calls.push_back("first");
                   event.Remove({&second, &Listener::Hear});
               },
               &key});
    event.Add({&second, &Listener::Hear});
    event.Raise();
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first"}));
}

TEST(AdControllerEventTest, AThrowingListenerEndsTheRaiseAndReachesTheCaller) {
    std::vector<std::string> calls;
    Listener after{&calls, "after"};
    AdControllerEvent<> event;
    int key = 0;
    // The throwing listener comes first, so an empty `calls` proves that the ones after it were
    // skipped.
    event.Add({[] { throw std::runtime_error("listener broke"); }, &key});
    event.Add({&after, &Listener::Hear});
    EXPECT_THROW(event.Raise(), std::runtime_error);
    EXPECT_TRUE(calls.empty());
}

TEST(AdControllerEventTest, RemoteConfigEventPassesTheValues) {
    std::map<std::string, engine::RemoteValue> seen;
    int key = 0;
    AdControllerEvent<const std::map<std::string, engine::RemoteValue>&> event;
    event.Add({[&](const std::map<std::string, engine::RemoteValue>& v) { seen = v; }, &key});
    event.Raise({{"Play_Button_Ad", engine::RemoteValue("Play_Button_Ad", "true")}});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.at("Play_Button_Ad").AsBool());
}

// Subscribing and unsubscribing from several threads loses no listener and removes none twice.
TEST(AdControllerEventTest, SubscribingFromManyThreadsAtOnceLosesNothing) {
    AdControllerEvent<> event;
    constexpr int threads = 4, perThread = 200;
    // Sized once before the threads start, so the element addresses used as keys stay valid and
    // differ for every subscription.
    std::vector<int> keys(threads * perThread);
    std::atomic<int> heard{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                const void* key = &keys[static_cast<std::size_t>(t * perThread + i)];
                event.Add({[&heard] { heard.fetch_add(1); }, key});
                // The empty lambda matches by key alone. Each odd i takes back what it just added,
                // so a thread leaves 100 of its 200 and four threads leave 400.
                if (i % 2 == 1) event.Remove({[] {}, key});
                event.Raise();  // a raise under way keeps calling the list it read
            }
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(event.Count(), static_cast<std::size_t>(threads * perThread / 2));
    // Raises inside the workers added an unpredictable number, so the count restarts before the
    // one raise that is checked.
    heard = 0;
    event.Raise();
    EXPECT_EQ(heard.load(), threads * perThread / 2);
}

}  // namespace
