#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

namespace engine {

enum class TaskStatus { Running, Completed, Faulted, Cancelled };

// The coming result of an outside service's operation. Copies share one state. The producer
// finishes it once (Complete, Fault or Cancel), from any thread; continuations always run on the
// main thread through MainThreadQueue, never inside the call that finished the task.
template <class T = void>
class Task {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    Task() : state(std::make_shared<State>()) {}

    TaskStatus Status() const {
        std::lock_guard lock(state->mutex);
        return state->status;
    }
    bool IsDone() const { return Status() != TaskStatus::Running; }  // finished in any way
    bool IsCompleted() const { return Status() == TaskStatus::Completed; }  // finished normally
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCancelled() const { return Status() == TaskStatus::Cancelled; }
    std::string Error() const {  // what made it fault
        std::lock_guard lock(state->mutex);
        return state->error;
    }
    Value Result() const  // the value once completed, a default value before
        requires(!std::is_void_v<T>)
    {
        std::lock_guard lock(state->mutex);
        return state->value;
    }
    bool SameAs(const Task& other) const { return state == other.state; }

    // The producer's side; each returns false when the task was already finished.
    bool Complete(Value value = {}) { return Finish(TaskStatus::Completed, std::move(value), {}); }
    bool Fault(std::string error) { return Finish(TaskStatus::Faulted, {}, std::move(error)); }
    bool Cancel() { return Finish(TaskStatus::Cancelled, {}, {}); }

    // Runs then(task) on the main thread once this task is done, also when it already is. The
    // returned task completes after then returns, or faults (and logs) when then throws.
    Task<> ContinueOnMainThread(std::function<void(const Task&)> then) const {
        Task<> next;
        Continuation post = [then = std::move(then), next](const Task& done) {
            MainThreadQueue::Post([then, next, done]() mutable {
                try {
                    then(done);
                    next.Complete();
                } catch (const std::exception& e) {
                    Log::Error(std::string("task continuation failed: ") + e.what());
                    next.Fault(e.what());
                } catch (...) {
                    Log::Error("task continuation failed with an unknown exception");
                    next.Fault("unknown exception");
                }
            });
        };
        {
            std::lock_guard lock(state->mutex);
            if (state->status == TaskStatus::Running) {
                state->continuations.push_back(std::move(post));
                return next;
            }
        }
        post(*this);
        return next;
    }

private:
    using Continuation = std::function<void(const Task&)>;
    struct State {
        mutable std::mutex mutex;
        TaskStatus status = TaskStatus::Running;
        std::string error;
        Value value{};
        std::vector<Continuation> continuations;
    };

    bool Finish(TaskStatus status, Value value, std::string error) {
        std::vector<Continuation> waiting;
        {
            std::lock_guard lock(state->mutex);
            if (state->status != TaskStatus::Running) return false;
            state->status = status;
            state->value = std::move(value);
            state->error = std::move(error);
            waiting.swap(state->continuations);
        }
        for (auto& post : waiting) post(*this);
        return true;
    }

    std::shared_ptr<State> state;
};

}  // namespace engine
