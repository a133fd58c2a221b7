#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Reflection.h"
#include "game/SoundName.h"

namespace game {

// One row of the sound table.
struct Sounds {
    std::string name;  // label for the editor
    SoundName soundName = SoundName::None;
    std::shared_ptr<engine::AudioClip> clip;
    bool loop = false;

    static void Reflect(engine::TypeBuilder<Sounds>& t) {
        t.Field("name", &Sounds::name)
            .Field("soundName", &Sounds::soundName)
            .Field("clip", &Sounds::clip)
            .Field("loop", &Sounds::loop);
    }
};

}  // namespace game
