#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::uint64_t> nextId{1};
}

Object::Object() : token(std::make_shared<LifeToken>(LifeToken{this})), instanceId(nextId++) {}

Object::~Object() { token->target = nullptr; }

}  // namespace engine
