#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace game {

// Names of the game's stored settings; every reader and writer takes the key from here.
class SharedPref : public engine::Component {
public:
    static constexpr const char* MusicLevel = "MusicLevel";  // float 0..1, 1 when absent
    static constexpr const char* SoundLevel = "SoundLevel";  // float 0..1, 1 when absent
    static constexpr const char* Coins = "Coins";            // whole-number balance, 0 when absent

    static void Reflect(engine::TypeBuilder<SharedPref>&) {}
};

}  // namespace game
