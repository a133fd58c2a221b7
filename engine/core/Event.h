#pragma once
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Component;

// A value handed to a bound operation.
using OperationArg = std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>>;

struct Operation;

// One binding made in a scene file: it calls an operation of a target with a fixed argument,
// or with the event's own argument when it is dynamic. It is kept as data (not a closure), so
// that a copy of an object can point its bindings at the copy's own objects.
struct PersistentCall {
    std::string description;      // "Target.Type.Op", for logs
    Ref<GameObject> activeTarget;  // set for the object's own SetActive; then component and op are empty
    Ref<Component> component;      // the component whose operation is called
    const Operation* operation = nullptr;  // an operation of component's type (types live as long as the program)
    OperationArg fixed;
    bool dynamic = false;  // the event's own argument is passed instead of fixed

    void Call(const OperationArg* dynamicArg) const;
};

// An event list: the scene file's bindings first, then the listeners added in code, each in the
// order added. Listeners added or removed while it fires take effect from the next firing.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener fn) {
        int id = nextId++;
        listeners.emplace_back(id, std::move(fn));
        return id;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners, [id](auto& l) { return l.first == id; });
    }
    // Removes the listeners added in code; scene bindings stay.
    void RemoveAllListeners() { listeners.clear(); }
    int ListenerCount() const { return static_cast<int>(listeners.size()); }
    int PersistentCount() const { return static_cast<int>(persistent.size()); }

    void Invoke(Args... args) {
        auto calls = persistent;
        auto current = listeners;
        for (auto& p : calls) {
            if constexpr (sizeof...(Args) == 1) {
                OperationArg a = ToArg(args...);
                p.Call(&a);
            } else {
                p.Call(nullptr);
            }
        }
        for (auto& [id, fn] : current) fn(args...);
    }

    std::vector<PersistentCall> persistent;

private:
    template <class A>
    static OperationArg ToArg(const A& a) {
        using F = std::decay_t<A>;
        if constexpr (std::is_same_v<F, bool>) return a;
        else if constexpr (std::is_enum_v<F>) return static_cast<int>(a);
        else if constexpr (std::is_integral_v<F>) return static_cast<int>(a);
        else if constexpr (std::is_floating_point_v<F>) return static_cast<float>(a);
        else if constexpr (std::is_convertible_v<F, std::string>) return std::string(a);
        else return std::monostate{};
    }
    std::vector<std::pair<int, Listener>> listeners;
    int nextId = 1;
};

}  // namespace engine
