#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace engine {

// The liveness token of an engine object. It sits in the 8 bytes just before the object, in the
// object's own slot of memory, so that an object needs one allocation. The slot is held by its
// object (until the object is deleted) and by every handle on it; it goes back with the last
// hold, so a handle may outlive its object and still read that it is gone. Handles are copied and
// dropped on any thread (a handler handed to the main thread carries one), so the count is atomic.
struct LifeToken {
    // Where the token lives: before an object in a heap or a carved slot, or alone (for an
    // object that is not in a slot of its own).
    enum Home : std::uint8_t { kHeapSlot, kCarvedSlot, kAlone };
    std::atomic<std::uint32_t> holds;
    std::atomic<bool> alive;
    Home home;
};

// Where engine objects (scene objects and components) live. Each is its own heap block, except
// while a CarveScope is open on the thread: an object tree copied many times over (a list of
// thousands of entries made from one template) then has its objects carved one after another
// from shared blocks of 2 MB, which the system backs with large pages where it can. That saves a
// heap call per object and most page faults, and keeps an entry's objects side by side for the
// passes that walk them. A block is given back once every slot carved from it is gone, however
// long that takes (the thread's current block waits for more objects); a few dozen given-back
// blocks are kept for later copies, their pages left for the system to take back whenever it
// needs them. Under AddressSanitizer nothing is carved, so that it sees every object, and a
// destroyed object's bytes are poisoned while handles keep its slot.
class ObjectMemory {
public:
    // A slot for an object of `size` bytes, aligned for any type, its token live and held once.
    static void* Allocate(std::size_t size);
    // The object of slot `p` (of `size` bytes) is gone: the slot's own hold goes.
    static void Free(void* p, std::size_t size) noexcept;
    static LifeToken* TokenOf(void* p) {
        return reinterpret_cast<LifeToken*>(static_cast<char*>(p) - sizeof(LifeToken));
    }
    // A token alone, for an object that is not in a slot (on the stack, a member of another).
    static LifeToken* NewToken();

    static void Hold(LifeToken* t) noexcept { t->holds.fetch_add(1, std::memory_order_relaxed); }
    static void Drop(LifeToken* t) noexcept {
        if (t->holds.fetch_sub(1, std::memory_order_acq_rel) == 1) GiveBack(t);
    }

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

private:
    static void GiveBack(LifeToken* t) noexcept;
};

static_assert(sizeof(LifeToken) == 8, "a token fills the 8 bytes before its object");

}  // namespace engine
