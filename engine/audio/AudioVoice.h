#pragma once
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"

namespace engine {

class AudioSource;

// One playing (or paused) sound of a source, as the main thread sees it.
struct AudioVoice {
    std::uint64_t id = 0;
    Ref<AudioSource> source;
    std::shared_ptr<const AudioClip> clip;
    double time = 0;              // seconds into the clip
    float volume = 1;             // 0..1
    bool loop = false;
    bool paused = false;
    bool finished = false;        // reached the clip's end without looping
    std::uint64_t startFrame = 0; // frame in which it was started: no time passes for it there
    std::uint32_t generation = 0; // changes when `time` is set from outside (a seek)
};

}  // namespace engine
