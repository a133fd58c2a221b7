#pragma once
#include <cstdint>
#include <vector>

#include "engine/audio/AudioVoice.h"

namespace engine {

// Where the voices sound, and the clock that moves them on.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;
    // Once per frame: moves every voice on (by `gameSeconds`, or to where the output has got)
    // and marks the ones that ended.
    virtual void Advance(std::vector<AudioVoice>& voices, double gameSeconds, std::uint64_t frame) = 0;
    // Right after a voice was started, stopped, paused or moved, so that the output follows at once.
    virtual void Changed(std::vector<AudioVoice>& voices) { (void)voices; }
};

}  // namespace engine
