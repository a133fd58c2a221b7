#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/Runtime.h"

namespace engine {

class AudioSource;

// The runtime's sounds: one voice per playing source, moved on once per frame by the back end
// (silent by default; UseSdlOutput for a real device). Main thread only.
class AudioSystem : public EngineSystem {
public:
    AudioSystem();
    ~AudioSystem() override;

    // Switches to an SDL output device; keeps the current back end (silent by default), with a log
    // line, when none opens.
    bool UseSdlOutput();
    void UseNullOutput();
    const char* OutputName() const { return backend->Name(); }
    AudioBackend& Backend() { return *backend; }

    // Used by AudioSource.
    std::uint64_t Start(AudioSource& source);
    void Stop(std::uint64_t voice);
    void SetPaused(std::uint64_t voice, bool paused);
    void Seek(std::uint64_t voice, double seconds);
    const AudioVoice* Find(std::uint64_t voice) const;
    const std::vector<AudioVoice>& Voices() const { return voices; }

    void BeforeUpdate() override;

private:
    void SetBackend(std::unique_ptr<AudioBackend> next);
    std::vector<AudioVoice> voices;
    std::unique_ptr<AudioBackend> backend;
    std::uint64_t nextId = 1;
};

}  // namespace engine
