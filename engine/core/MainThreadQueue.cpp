/*
 * Holds posted work in one list shared by the whole process until Drain takes it. Post and Clear
 * touch the list only under the mutex, and Drain runs its batch outside it.
 */
#include "engine/core/MainThreadQueue.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::mutex queueMutex;
std::vector<std::function<void()>> pending;
}  // namespace

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard lock(queueMutex);
    pending.push_back(std::move(work));
}

int MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(queueMutex);
        // Running the batch unlocked lets work call Post or Clear without deadlock; Clear cannot
        // stop a batch already taken.
        batch.swap(pending);
    }
    for (auto& work : batch) {
        try {
            work();
        } catch (const std::exception& e) {
            Log::Error(std::string("main-thread work failed: ") + e.what());
        } catch (...) {
            // Caught here so that the rest of the batch still runs.
            Log::Error("main-thread work failed: unknown exception");
        }
    }
    // Work that threw is counted too.
    return static_cast<int>(batch.size());
}

void MainThreadQueue::Clear() {
    std::lock_guard lock(queueMutex);
    pending.clear();
}

}  // namespace engine
