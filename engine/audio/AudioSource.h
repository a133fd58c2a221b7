#pragma once
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace engine {

// Plays a clip on its object through the runtime's AudioSystem. Switching the component or its
// object off stops the sound; with playOnAwake it starts again each time it is switched on.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1;          // 0..1; values outside are clamped when mixed
    bool playOnAwake = false;  // start the clip when the source is switched on

    // Starts the clip from its beginning (again, when it was playing or paused). Without a clip, or
    // on a source that is switched off (logged), nothing plays.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Playing and not paused; false once a clip that does not loop has reached its end.
    bool IsPlaying() const;
    bool IsPaused() const;
    float Time() const;  // seconds into the clip; 0 when stopped
    void SetTime(float seconds);

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<AudioSource>& t) {
        t.Field("clip", &AudioSource::clip)
            .Field("loop", &AudioSource::loop)
            .Field("volume", &AudioSource::volume)
            .Field("playOnAwake", &AudioSource::playOnAwake)
            .Op("Play", &AudioSource::Play)
            .Op("Stop", &AudioSource::Stop)
            .Op("Pause", &AudioSource::Pause)
            .Op("UnPause", &AudioSource::UnPause);
    }

private:
    std::uint64_t voice = 0;  // the AudioSystem's voice id, 0 when none
};

}  // namespace engine
