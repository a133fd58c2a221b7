#pragma once
#include <cstdint>

namespace game {

// The kinds of a level's tasks.
enum class TaskType : std::int32_t { None = 0, Cleaning = 1, Pickable = 2, Deadbody = 3, Trash = 4 };

}  // namespace game
