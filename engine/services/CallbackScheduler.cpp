/*
 * Keeps delayed work in a heap and runs it either from a worker thread's loop or from the caller's
 * Pump, picked once by the mode. Both paths pop the earliest item under the mutex, release the
 * lock for the callback and take it again before touching shared state. The stopped flag ends both
 * loops, and what is still queued then is dropped unrun.
 */
#include "engine/services/CallbackScheduler.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "engine/core/Log.h"

namespace engine {

CallbackScheduler::CallbackScheduler(DeliveryMode mode, std::string name)
    : mode(mode), name(std::move(name)), start(std::chrono::steady_clock::now()) {
    // Started in the body, when the members Run reads, such as start, are already initialised.
    if (mode == DeliveryMode::OwnThread) worker = std::thread([this] { Run(); });
}

CallbackScheduler::~CallbackScheduler() { Stop(); }

// The standard heap functions put the greatest element in front, so ordering by "later" brings the
// earliest there: of dues 2.0 and 1.0, 1.0 leaves first.
bool CallbackScheduler::Later(const Item& a, const Item& b) {
    if (a.due != b.due) return a.due > b.due;
    return a.sequence > b.sequence;
}

double CallbackScheduler::SteadyNow() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double CallbackScheduler::Now() const {
    if (mode == DeliveryMode::OwnThread) return SteadyNow();
    std::lock_guard lock(mutex);
    return virtualNow;
}

void CallbackScheduler::Schedule(double delaySeconds, std::function<void()> work) {
    if (!work) return;
    const double delay = delaySeconds > 0 ? delaySeconds : 0;
    {
        std::lock_guard lock(mutex);
        if (stopped) return;
        const double now = mode == DeliveryMode::OwnThread ? SteadyNow() : virtualNow;
        queue.push_back(Item{now + delay, nextSequence++, std::move(work)});
        std::push_heap(queue.begin(), queue.end(), Later);
    }
    wake.notify_one();
}

void CallbackScheduler::Execute(std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        // An exception must not escape: it would end the process from the worker thread, or leave
        // pumping and running set after a Pump.
        Log::Error(name + " callback failed: " + e.what());
    } catch (...) {
        Log::Error(name + " callback failed with an unknown exception");
    }
}

int CallbackScheduler::Pump(double realSeconds) {
    if (mode != DeliveryMode::Synchronous) return 0;
    std::unique_lock lock(mutex);
    if (pumping || stopped) return 0;
    pumping = true;
    deliveryThread = std::this_thread::get_id();
    const double target = virtualNow + (realSeconds > 0 ? realSeconds : 0);
    int ran = 0;
    while (!stopped && !queue.empty() && queue.front().due <= target) {
        std::pop_heap(queue.begin(), queue.end(), Later);
        Item item = std::move(queue.back());
        queue.pop_back();
        // The clock stops at each item's due time, so follow-up work counts from there. In
        // Pump(1.0) from 0, work due at 0.4 that schedules 0.3 more gets 0.7 and still runs; 0.8
        // more gives 1.2 and waits.
        virtualNow = std::max(virtualNow, item.due);
        running = true;
        lock.unlock();
        Execute(item.work);
        item.work = nullptr;  // captured state dies outside the lock
        lock.lock();
        running = false;
        ++ran;
    }
    if (!stopped) virtualNow = std::max(virtualNow, target);
    pumping = false;
    // The default id matches no running thread, so OnDeliveryThread is false between pumps.
    deliveryThread = std::thread::id();
    return ran;
}

void CallbackScheduler::Run() {
    std::unique_lock lock(mutex);
    deliveryThread = std::this_thread::get_id();
    while (!stopped) {
        if (queue.empty()) {
            idle.notify_all();
            wake.wait(lock, [this] { return stopped || !queue.empty(); });
            continue;
        }
        const double wait = queue.front().due - SteadyNow();
        if (wait > 0) {
            // New work or Stop can end this wait early, so the loop looks at the front again
            // instead of assuming the item is due.
            wake.wait_for(lock, std::chrono::duration<double>(wait));
            continue;
        }
        std::pop_heap(queue.begin(), queue.end(), Later);
        Item item = std::move(queue.back());
        queue.pop_back();
        running = true;
        lock.unlock();
        Execute(item.work);
        item.work = nullptr;
        lock.lock();
        running = false;
    }
    idle.notify_all();
}

bool CallbackScheduler::OnDeliveryThread() const {
    std::lock_guard lock(mutex);
    return deliveryThread == std::this_thread::get_id();
}

std::size_t CallbackScheduler::PendingCount() const {
    std::lock_guard lock(mutex);
    return queue.size();
}

std::optional<double> CallbackScheduler::NextDue() const {
    std::lock_guard lock(mutex);
    if (queue.empty()) return std::nullopt;
    return queue.front().due;
}

bool CallbackScheduler::WaitUntilIdle(double timeoutSeconds) {
    std::unique_lock lock(mutex);
    if (mode == DeliveryMode::Synchronous) return queue.empty();
    // An executing item has already left the queue, hence the check of running too.
    return idle.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                         [this] { return stopped || (queue.empty() && !running); });
}

void CallbackScheduler::Stop() {
    {
        std::lock_guard lock(mutex);
        if (stopped && !worker.joinable()) return;
        stopped = true;
    }
    wake.notify_all();
    // Joined without the lock, which Run needs to see stopped and leave.
    if (worker.joinable()) worker.join();
    std::vector<Item> dropped;
    {
        std::lock_guard lock(mutex);
        dropped.swap(queue);
    }
    // dropped work (and what it captured) is released here, outside the lock
}

}  // namespace engine
