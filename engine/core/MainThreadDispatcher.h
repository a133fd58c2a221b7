#pragma once
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace engine {

// The scene's main-thread dispatcher: work queued from any thread runs in its Update, in the
// order it was queued; work queued while a batch runs waits for the next frame. Callers test
// Exists() and create one from its template (TemplateName) when there is none; it survives scene
// loads. Exists() and Instance() are main-thread calls; Enqueue is safe from any thread while the
// dispatcher lives.
class MainThreadDispatcher : public Component {
public:
    static constexpr const char* TemplateName = "MainThreadDispatcher";

    static bool Exists();
    static MainThreadDispatcher* Instance();
    // Thread safe.
    void Enqueue(std::function<void()> work);
    // Queues a routine to be started on the dispatcher.
    void EnqueueRoutine(std::function<Routine()> makeRoutine);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    static void Reflect(TypeBuilder<MainThreadDispatcher>&) {}

private:
    std::mutex mutex;
    std::vector<std::function<void()>> queue;
};

}  // namespace engine
