#include "engine/core/Object.h"

#include <atomic>

#include "engine/core/ObjectMemory.h"

namespace engine {
namespace {
std::atomic<std::uint64_t> nextId{1};
}

// The token goes with the object: carved beside it when the object is.
Object::Object()
    : token(ObjectMemory::Carving() ? std::allocate_shared<LifeToken>(ObjectAllocator<LifeToken>(), LifeToken{this})
                                    : std::make_shared<LifeToken>(LifeToken{this})),
      instanceId(nextId++) {}

void* Object::operator new(std::size_t size) { return ObjectMemory::Allocate(size); }

void Object::operator delete(void* p) noexcept { ObjectMemory::Free(p); }

Object::~Object() { token->target = nullptr; }

}  // namespace engine
