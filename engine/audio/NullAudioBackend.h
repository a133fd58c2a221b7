#pragma once
#include "engine/audio/AudioBackend.h"

namespace engine {

// Silent output for headless runs and tests: a voice plays for its clip's length in game time
// (a looping one until stopped).
class NullAudioBackend : public AudioBackend {
public:
    const char* Name() const override { return "null"; }
    void Advance(std::vector<AudioVoice>& voices, double gameSeconds, std::uint64_t frame) override;
};

}  // namespace engine
