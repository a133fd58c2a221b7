#pragma once
#include <cstdint>
#include <string>

namespace game {

// The names the sound table's rows answer to.
enum class SoundName : std::int32_t { None = 0, Background = 1, ButtonClick = 2, Vibrate = 3, Pickup = 4, Viper = 5, Sponge = 6 };

// The value's own name ("Pickup"); its number for a value outside the list.
std::string SoundNameText(SoundName name);

}  // namespace game
