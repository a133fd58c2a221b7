#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "engine/core/ObjectMemory.h"

namespace engine {

// Base of scene objects and components: identity and the liveness token (see ObjectMemory.h).
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    // Objects come from ObjectMemory (carved from shared blocks while a tree is copied); their
    // slot outlives them while handles hold it.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    LifeToken* Token() const { return token; }
    bool Alive() const { return token->alive.load(std::memory_order_relaxed); }
    std::uint64_t InstanceId() const { return instanceId; }
    // Destroy() was called; the object still answers until the end of the frame.
    bool IsDestroyPending() const { return destroyPending; }

protected:
    friend class Runtime;
    void MarkDead() { token->alive.store(false, std::memory_order_relaxed); }

private:
    LifeToken* token;
    std::uint64_t instanceId;

protected:
    // Last, so that a derived class's small fields may share its word.
    bool destroyPending = false;
};

// A non-owning handle that reads as empty once its target has been destroyed (the liveness test).
// Works for any type reachable from an engine object, interfaces included. It holds its target's
// slot (not the object), so it may be copied, moved and dropped after the target is gone, on any
// thread.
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
            ObjectMemory::Hold(token);
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}
    Ref(const Ref& other) : token(other.token), ptr(other.ptr) {
        if (token) ObjectMemory::Hold(token);
    }
    Ref(Ref&& other) noexcept : token(other.token), ptr(other.ptr) {
        other.token = nullptr;
        other.ptr = nullptr;
    }
    Ref& operator=(const Ref& other) {
        if (other.token) ObjectMemory::Hold(other.token);
        if (token) ObjectMemory::Drop(token);
        token = other.token;
        ptr = other.ptr;
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            if (token) ObjectMemory::Drop(token);
            token = other.token;
            ptr = other.ptr;
            other.token = nullptr;
            other.ptr = nullptr;
        }
        return *this;
    }
    ~Ref() {
        if (token) ObjectMemory::Drop(token);
    }

    T* Get() const { return token && token->alive.load(std::memory_order_relaxed) ? ptr : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* p = Get();
        assert(p && "use of a destroyed or empty handle");
        return p;
    }
    T& operator*() const { return *operator->(); }
    void Reset() {
        if (token) ObjectMemory::Drop(token);
        token = nullptr;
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
    LifeToken* token = nullptr;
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
    return o && o->Alive();
}

}  // namespace engine
