#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
// Each thread takes its ids in runs, so that making an object needs no atomic step.
constexpr std::uint64_t kIdRun = 4096;
std::atomic<std::uint64_t> nextRun{1};
thread_local std::uint64_t runNext = 0;
thread_local std::uint64_t runEnd = 0;
std::uint64_t NextId() {
    if (runNext == runEnd) {
        runNext = nextRun.fetch_add(kIdRun, std::memory_order_relaxed);
        runEnd = runNext + kIdRun;
    }
    return runNext++;
}
// The slot this thread's last `new` of an engine object made, until the object takes its token.
thread_local void* claimable = nullptr;
}  // namespace

// An object made by `new` starts its slot (its Object part comes first) and takes the slot's
// token. Any other (on the stack, a member, an Object part that is not first) gets one alone.
// The hand-over fails safe: should another engine object be made between this `new` and this
// constructor (in an argument of a base's constructor, say), this one finds the slot no longer
// claimable and takes a token alone; its slot keeps the token Allocate wrote and goes back when
// it is deleted, as any slot does.
Object::Object() : token(nullptr), instanceId(NextId()) {
    if (this == claimable) {
        claimable = nullptr;
        token = ObjectMemory::TokenOf(this);
    } else {
        token = ObjectMemory::NewToken();
    }
}

void* Object::operator new(std::size_t size) {
    void* p = ObjectMemory::Allocate(size);
    claimable = p;
    return p;
}

void Object::operator delete(void* p, std::size_t size) noexcept {
    if (claimable == p) claimable = nullptr;  // made but never built (a constructor threw first)
    ObjectMemory::Free(p, size);
}

// A token in the slot goes with the slot (operator delete); one alone goes with its object.
Object::~Object() {
    MarkDead();
    if (token->home == LifeToken::kAlone) ObjectMemory::Drop(token);
}

}  // namespace engine
