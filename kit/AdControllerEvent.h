#pragma once
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace kit {

// One listener of a controller event: a method on an object, or a function with a key of the
// caller's choosing. Two listeners are equal when they name the same method on the same object
// (or carry the same key). A listener on an engine object is skipped once that object is gone.
template <class... Args>
class AdControllerDelegate {
public:
    template <class C>
    AdControllerDelegate(C* target, void (C::*method)(Args...)) : target(target), type(&typeid(C)) {
        static_assert(sizeof(method) <= sizeof(MethodBytes), "member pointer larger than expected");
        std::memcpy(methodBytes.data(), &method, sizeof(method));
        if constexpr (std::is_base_of_v<engine::Object, C>) {
            engine::Ref<C> alive(target);
            call = [alive, method](Args... args) {
                if (C* t = alive.Get()) (t->*method)(args...);
            };
        } else {
            call = [target, method](Args... args) { (target->*method)(args...); };
        }
    }
    // A free-standing listener; `key` tells it apart from others (tests, lambdas).
    AdControllerDelegate(std::function<void(Args...)> fn, const void* key) : target(key), call(std::move(fn)) {}

    void operator()(Args... args) const { call(args...); }
    bool operator==(const AdControllerDelegate& o) const {
        return target == o.target && type == o.type && methodBytes == o.methodBytes;
    }

private:
    using MethodBytes = std::array<unsigned char, 2 * sizeof(void*)>;
    const void* target = nullptr;
    const std::type_info* type = nullptr;
    MethodBytes methodBytes{};
    std::function<void(Args...)> call;
};

// A static event of the ad controller: an ordered listener list that is never changed in place.
// Add and Remove build a new list and install it in place of the one they read (retrying when
// another thread installed one meanwhile), so they are safe from any thread, and a raise under
// way keeps calling the list it read. The pointer itself is guarded by a mutex held only for the
// read or the exchange, never while listeners run: libstdc++'s atomic shared_ptr is invisible to
// ThreadSanitizer.
template <class... Args>
class AdControllerEvent {
public:
    using Listener = AdControllerDelegate<Args...>;
    using List = std::vector<Listener>;

    void Add(const Listener& listener) {
        Update([&](List& l) { l.push_back(listener); });
    }
    // Removes the last occurrence of an equal listener; nothing when there is none.
    void Remove(const Listener& listener) {
        Update([&](List& l) {
            for (auto it = l.rbegin(); it != l.rend(); ++it)
                if (*it == listener) {
                    l.erase(std::next(it).base());
                    return;
                }
        });
    }
    void operator+=(const Listener& listener) { Add(listener); }
    void operator-=(const Listener& listener) { Remove(listener); }

    bool HasListeners() const {
        auto current = Load();
        return current && !current->empty();
    }
    std::size_t Count() const {
        auto current = Load();
        return current ? current->size() : 0;
    }
    // Calls every listener in the order they subscribed, on this thread. A listener that throws
    // ends the raise; the exception reaches the caller.
    void Raise(Args... args) const {
        auto current = Load();
        if (!current) return;
        for (const auto& listener : *current) listener(args...);
    }
    // Drops every listener (tests start from empty lists).
    void Clear() {
        std::lock_guard lock(mutex);
        list.reset();
    }

private:
    std::shared_ptr<const List> Load() const {
        std::lock_guard lock(mutex);
        return list;
    }
    // Installs `next` when the list is still `expected`; otherwise hands back the current one.
    bool CompareExchange(std::shared_ptr<const List>& expected, std::shared_ptr<const List> next) {
        std::lock_guard lock(mutex);
        if (list != expected) {
            expected = list;
            return false;
        }
        list = std::move(next);
        return true;
    }
    template <class F>
    void Update(F&& change) {
        auto current = Load();
        for (;;) {
            List copy = current ? *current : List{};
            change(copy);
            if (CompareExchange(current, std::make_shared<const List>(std::move(copy)))) return;
        }
    }

    mutable std::mutex mutex;
    std::shared_ptr<const List> list;
};

}  // namespace kit
