/*
 * Keeps one dispatcher reachable through a shared handle and runs the work queued on it. Awake
 * claims the handle, Instance fills it by a search when it reads empty, and OnDestroy lets it go.
 * Enqueue only stores work under the mutex; Update later takes the whole batch and runs it.
 */
#include "engine/core/MainThreadDispatcher.h"

#include <atomic>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace {
Ref<MainThreadDispatcher>& Slot() {
    static Ref<MainThreadDispatcher> slot;
    return slot;
}
}  // namespace

// Only tests the handle and does not search, unlike Instance.
bool MainThreadDispatcher::Exists() { return static_cast<bool>(Slot()); }

MainThreadDispatcher* MainThreadDispatcher::Instance() {
    if (!Slot()) {
        if (auto* found = FindObjectOfType<MainThreadDispatcher>()) Slot() = Ref<MainThreadDispatcher>(found);
    }
    return Slot().Get();
}

void MainThreadDispatcher::Awake() {
    // A second live dispatcher leaves the handle with the first and is not marked to survive scene
    // loads.
    if (Slot() && Slot().Get() != this) return;
    Slot() = Ref<MainThreadDispatcher>(this);
    DontDestroyOnLoad(GetGameObject());
}

void MainThreadDispatcher::OnDestroy() {
    if (Slot().Get() == this) Slot().Reset();
}

void MainThreadDispatcher::Enqueue(std::function<void()> work) {
    std::lock_guard lock(mutex);
    queue.push_back(std::move(work));
}

void MainThreadDispatcher::EnqueueRoutine(std::function<Routine()> makeRoutine) {
    // makeRoutine itself runs in Update, so an exception from it is caught there.
    Enqueue([this, makeRoutine] { StartCoroutine(makeRoutine()); });
}

void MainThreadDispatcher::Update() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex);
        // The swap frees the mutex before work runs, so work may call Enqueue without deadlock.
        batch.swap(queue);
    }
    for (auto& work : batch) {
        try {
            work();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in a queued main-thread call: ") + e.what());
        } catch (...) {
            // Caught here so that the rest of the batch still runs.
            Log::Error("Exception in a queued main-thread call: unknown exception");
        }
    }
}

}  // namespace engine
