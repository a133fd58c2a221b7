#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

class Object;

// Shared by an object and every handle to it; the target is cleared when the object is destroyed.
struct LifeToken {
    Object* target;
};

// Base of scene objects and components: identity and the liveness token.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    // Objects come from ObjectMemory (carved from shared blocks while a tree is copied).
    static void* operator new(std::size_t size);
    static void operator delete(void* p) noexcept;

    const std::shared_ptr<LifeToken>& Token() const { return token; }
    std::uint64_t InstanceId() const { return instanceId; }
    // Destroy() was called; the object still answers until the end of the frame.
    bool IsDestroyPending() const { return destroyPending; }

protected:
    friend class Runtime;
    void MarkDead() { token->target = nullptr; }
    bool destroyPending = false;

private:
    std::shared_ptr<LifeToken> token;
    std::uint64_t instanceId;
};

// A non-owning handle that reads as empty once its target has been destroyed (the liveness test).
// Works for any type reachable from an engine object, interfaces included.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(U* p) {
        if (p) {
            ptr = p;
            token = ObjectOf(p)->Token();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return token && token->target ? ptr : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* p = Get();
        assert(p && "use of a destroyed or empty handle");
        return p;
    }
    T& operator*() const { return *operator->(); }
    void Reset() {
        token.reset();
        ptr = nullptr;
    }
    // Two handles are equal when they reach the same live target, or are both empty.
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

private:
    template <class U>
    static const Object* ObjectOf(U* p) {
        if constexpr (std::is_base_of_v<Object, U>) {
            return p;
        } else {
            auto* o = dynamic_cast<const Object*>(p);
            assert(o && "Ref target must be an engine object");
            return o;
        }
    }
    std::shared_ptr<LifeToken> token;
    T* ptr = nullptr;
};

// True when p is non-null and its object has not been destroyed.
template <class T>
bool IsAlive(const T* p) {
    if (!p) return false;
    const Object* o;
    if constexpr (std::is_base_of_v<Object, T>)
        o = p;
    else
        o = dynamic_cast<const Object*>(p);
    return o && o->Token()->target != nullptr;
}

}  // namespace engine
