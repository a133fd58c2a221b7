/*
 * Advances voices by game time alone, without producing any sound.
 */
#include "engine/audio/NullAudioBackend.h"

#include <cmath>

namespace engine {

void NullAudioBackend::Advance(std::vector<AudioVoice>& voices, double gameSeconds, std::uint64_t frame) {
    for (auto& v : voices) {
        if (v.paused || v.finished || v.startFrame >= frame) continue;
        double length = v.clip ? v.clip->Length() : 0.0;
        v.time += gameSeconds;
        if (v.time < length) continue;
        // A 2 second loop at 2.5 wraps to 0.5; an empty clip finishes even when looping.
        if (v.loop && length > 0) v.time = std::fmod(v.time, length);
        else v.finished = true;
    }
}

}  // namespace engine
