#pragma once
#include <cstdint>

namespace game {

// A coarse amount: the blood level and the location size of a client's job.
enum class Size : std::int32_t { Small = 0, Normal = 1, Large = 2 };

}  // namespace game
