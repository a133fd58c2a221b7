/*
 * Makes sound sources known to the registry and lets clips be requested by name, giving null when
 * the file is missing or unreadable.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"

namespace engine {

void RegisterAudioTypes() {
    Registry::Register<AudioSource>("AudioSource");
    Resources::RegisterLoader<AudioClip>([](const std::string& name) -> std::shared_ptr<AudioClip> {
        auto path = Resources::Find("sounds/" + name + ".wav");
        if (!path) return nullptr;
        auto clip = AudioClip::LoadWav(path->string());
        // LoadWav names the clip after the bare file; this restores the full requested name, such
        // as "ui/click".
        if (clip) clip->name = name;
        return clip;
    });
}

}  // namespace engine
