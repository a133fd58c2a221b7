#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/DeliveryMode.h"

namespace engine {

// Runs work after a delay, in due order (equal times in the order scheduled), either on its own
// thread against the steady clock or from Pump() against a virtual clock. Work never runs inside
// Schedule(), so a service's callback always comes after the call that caused it returns.
// Schedule, Now and the queries are safe from any thread.
class CallbackScheduler {
public:
    CallbackScheduler(DeliveryMode mode, std::string name);
    ~CallbackScheduler();
    CallbackScheduler(const CallbackScheduler&) = delete;
    CallbackScheduler& operator=(const CallbackScheduler&) = delete;

    DeliveryMode Mode() const { return mode; }
    // delaySeconds: real seconds from now; negative counts as 0. Ignored once stopped.
    void Schedule(double delaySeconds, std::function<void()> work);
    // Synchronous mode: moves the virtual clock on by realSeconds, running every piece of work
    // that falls due on the way (including work scheduled meanwhile). Returns how many ran.
    // In own-thread mode, or when called from inside a callback, does nothing and returns 0.
    int Pump(double realSeconds);
    // Seconds since creation: virtual in synchronous mode, steady-clock time otherwise.
    double Now() const;
    bool OnDeliveryThread() const;
    std::size_t PendingCount() const;
    // When the earliest queued work falls due, on Now()'s clock; nothing when none is queued.
    std::optional<double> NextDue() const;
    // Own-thread mode: blocks until nothing is queued or running, at most timeoutSeconds.
    // Synchronous mode: true when nothing is queued. Meant for tests.
    bool WaitUntilIdle(double timeoutSeconds);
    // Stops the thread and drops what is still queued; later Schedule calls are ignored.
    // Must not be called from one of this scheduler's own callbacks.
    void Stop();

private:
    struct Item {
        double due;
        std::uint64_t sequence;
        std::function<void()> work;
    };
    static bool Later(const Item& a, const Item& b);
    void Run();
    void Execute(std::function<void()>& work);
    double SteadyNow() const;

    const DeliveryMode mode;
    const std::string name;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::vector<Item> queue;  // a min-heap on (due, sequence)
    std::uint64_t nextSequence = 0;
    double virtualNow = 0;
    bool stopped = false;
    bool running = false;  // a piece of work is executing
    bool pumping = false;
    std::thread::id deliveryThread;
    std::thread worker;
    const std::chrono::steady_clock::time_point start;
};

}  // namespace engine
