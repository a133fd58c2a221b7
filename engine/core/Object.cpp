#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::uint64_t> nextId{1};
// The slot this thread's last `new` of an engine object made, until the object takes its token.
thread_local void* claimable = nullptr;
}  // namespace

// An object made by `new` starts its slot (its Object part comes first) and takes the slot's
// token. Any other (on the stack, a member, an Object part that is not first) gets one alone.
Object::Object() : token(nullptr), instanceId(nextId.fetch_add(1, std::memory_order_relaxed)) {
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
