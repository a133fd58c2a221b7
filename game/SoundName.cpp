/*
 * Gives each listed sound name a fixed text, which SoundManager uses in its log line and as the
 * name of temporary objects.
 */
#include "game/SoundName.h"

namespace game {

std::string SoundNameText(SoundName name) {
    switch (name) {
        case SoundName::None: return "None";
        case SoundName::Background: return "Background";
        case SoundName::ButtonClick: return "ButtonClick";
        case SoundName::Vibrate: return "Vibrate";
        case SoundName::Pickup: return "Pickup";
        case SoundName::Viper: return "Viper";
        case SoundName::Sponge: return "Sponge";
    }
    // Reached only by a value outside the enum: 9 gives "9".
    return std::to_string(static_cast<int>(name));
}

}  // namespace game
