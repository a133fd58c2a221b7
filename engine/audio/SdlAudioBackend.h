#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

// Real output through an SDL audio device. SDL's thread runs the mixing callback; positions
// follow the samples actually mixed (real time), so the time scale does not slow sounds down.
class SdlAudioBackend : public AudioBackend {
public:
    // Opens the default output device; null with the reason in `error` when none opens.
    static std::unique_ptr<SdlAudioBackend> Open(std::string& error);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    const char* Name() const override { return "SDL"; }
    void Advance(std::vector<AudioVoice>& voices, double gameSeconds, std::uint64_t frame) override;
    void Changed(std::vector<AudioVoice>& voices) override;
    const AudioMixer& Mixer() const { return *mixer; }
    std::string Describe() const;  // driver, rate and channels, for the log

private:
    SdlAudioBackend() = default;
    static void Callback(void* mixer, Uint8* stream, int length);
    std::unique_ptr<AudioMixer> mixer;
    SDL_AudioDeviceID device = 0;
};

}  // namespace engine
