/*
 * Controls one sound through a voice id instead of holding the voice itself. Play gets an id from
 * the AudioSystem, and the other methods look it up again on each call. The system drops voices
 * that have ended, so an id that finds nothing simply reads as stopped at time 0.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {
// Without creating the system: a source that never played has nothing to stop.
AudioSystem* Existing() { return Runtime::HasCurrent() ? Runtime::Current().FindSystem<AudioSystem>() : nullptr; }
}  // namespace

void AudioSource::Play() {
    if (!clip) {
        // Playing without a clip still ends the earlier sound, so it does not run on under a
        // source whose clip was cleared.
        Stop();
        return;
    }
    if (!IsActiveAndEnabled()) {
        Log::Warning("AudioSource on '" + GetGameObject().Name() + "': cannot play while it is switched off");
        return;
    }
    // Start removes this source's previous voice, so the old id can be overwritten without
    // stopping it first.
    voice = Runtime::Current().System<AudioSystem>().Start(*this);
}

void AudioSource::Stop() {
    if (AudioSystem* s = Existing()) s->Stop(voice);
    // Ids start at 1, so 0 matches no voice.
    voice = 0;
}

void AudioSource::Pause() {
    if (AudioSystem* s = Existing()) s->SetPaused(voice, true);
}

void AudioSource::UnPause() {
    if (AudioSystem* s = Existing()) s->SetPaused(voice, false);
}

bool AudioSource::IsPlaying() const {
    AudioSystem* s = Existing();
    const AudioVoice* v = s ? s->Find(voice) : nullptr;
    return v && !v->paused && !v->finished;
}

bool AudioSource::IsPaused() const {
    AudioSystem* s = Existing();
    const AudioVoice* v = s ? s->Find(voice) : nullptr;
    return v && v->paused;
}

float AudioSource::Time() const {
    AudioSystem* s = Existing();
    const AudioVoice* v = s ? s->Find(voice) : nullptr;
    return v ? static_cast<float>(v->time) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (AudioSystem* s = Existing()) s->Seek(voice, seconds);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
