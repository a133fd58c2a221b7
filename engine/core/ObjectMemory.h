#pragma once
#include <cstddef>

namespace engine {

// Where engine objects (scene objects, components and their liveness tokens) live. Each is its
// own heap block, except while a CarveScope is open on the thread: an object tree copied many
// times over (a list of thousands of entries made from one template) then has its objects carved
// one after another from shared blocks of 2 MB, which the system backs with large pages where it
// can. That saves a heap call per object and most page faults, and keeps an entry's objects side
// by side for the passes that walk them. A block is given back once every object and token
// carved from it is gone, however long that takes (the thread's current block waits for more
// objects); a few dozen given-back blocks are kept for later copies, their pages left for the
// system to take back whenever it needs them. Under AddressSanitizer nothing is carved, so that
// it sees every object.
class ObjectMemory {
public:
    static void* Allocate(std::size_t size);
    static void Free(void* p) noexcept;

    class CarveScope {
    public:
        CarveScope();
        ~CarveScope();
        CarveScope(const CarveScope&) = delete;
        CarveScope& operator=(const CarveScope&) = delete;
    };
    // A CarveScope is open on this thread.
    static bool Carving();
    // Blocks carved from and not yet given back, and given-back blocks kept (for tests).
    static long BlocksInUse();
    static long BlocksKept();
};

// For std::allocate_shared of what goes with an object (its liveness token).
template <class T>
struct ObjectAllocator {
    using value_type = T;
    ObjectAllocator() = default;
    template <class U>
    ObjectAllocator(const ObjectAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(ObjectMemory::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { ObjectMemory::Free(p); }
    template <class U>
    bool operator==(const ObjectAllocator<U>&) const {
        return true;
    }
};

}  // namespace engine
