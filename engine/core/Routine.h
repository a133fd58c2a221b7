#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

// A timed routine: a C++20 coroutine that waits on the engine's clocks. Created suspended; a
// component starts it with StartCoroutine, which runs it at once up to its first wait.
//
//   Routine Blink(Image& img) {
//       co_await WaitForSeconds{0.5f};      // game seconds (scaled)
//       co_await WaitForSecondsRealtime{1}; // real seconds (unscaled)
//       co_await WaitUntil{[&] { return ready; }};  // tested once per frame
//       co_await NextFrame{};
//       co_await OtherRoutine();            // runs the child to its end
//   }
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct WaitState {
        enum class Kind { None, NextFrame, GameTime, RealTime, Until, Child };
        Kind kind = Kind::None;
        double seconds = 0;   // requested length, for the two time waits
        double deadline = 0;  // armed by the scheduler when the routine suspends
        std::uint64_t armedFrame = 0;
        std::function<bool()> until;
        Handle child;
    };

    struct promise_type {
        WaitState wait;
        Handle parent;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle) handle.destroy();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }

    bool Valid() const { return static_cast<bool>(handle); }
    Handle Release() { return std::exchange(handle, {}); }

    // Awaiting a routine runs it as a child: the caller resumes when the child ends.
    bool await_ready() const noexcept { return !handle || handle.done(); }
    void await_suspend(std::coroutine_handle<promise_type> caller) noexcept;
    void await_resume() const noexcept {}

private:
    Handle handle;
};

struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// The waits are awaited directly and are trivially destructible: g++ 12 may destroy the
// temporaries of a co_await expression twice, so nothing in them may own memory. WaitUntil
// hands its condition over to the routine when it suspends.
namespace detail {
inline void SetWait(Routine::Handle h, Routine::WaitState::Kind kind, double seconds = 0) {
    auto& w = h.promise().wait;
    w = Routine::WaitState{};
    w.kind = kind;
    w.seconds = seconds;
}
}  // namespace detail

struct WaitForSeconds {
    float seconds;  // game seconds
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        detail::SetWait(h, Routine::WaitState::Kind::GameTime, seconds);
    }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;  // real seconds
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        detail::SetWait(h, Routine::WaitState::Kind::RealTime, seconds);
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { detail::SetWait(h, Routine::WaitState::Kind::NextFrame); }
    void await_resume() const noexcept {}
};

// Tested once per frame, from the next frame on. A condition written in place may capture only
// what needs no destructor (references, pointers, numbers); bind one that owns things to a name
// first (`auto ready = [s] {...}; co_await WaitUntil{ready};`), since g++ 12 destroys such a
// temporary twice.
class WaitUntil {
public:
    template <class F>
    WaitUntil(F&& condition) : pending(new std::function<bool()>(std::forward<F>(condition))) {
        static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::decay_t<F>>,
                      "bind a condition that owns captures to a name before awaiting it");
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        detail::SetWait(h, Routine::WaitState::Kind::Until);
        h.promise().wait.until = std::move(*pending);
        delete pending;
        pending = nullptr;
    }
    void await_resume() const noexcept {}

private:
    std::function<bool()>* pending;  // owned until the routine takes it
};

inline void Routine::await_suspend(std::coroutine_handle<promise_type> caller) noexcept {
    // The scheduler sees the child wait and starts the child.
    caller.promise().wait = WaitState{};
    caller.promise().wait.kind = WaitState::Kind::Child;
    caller.promise().wait.child = std::exchange(handle, {});
}

}  // namespace engine
