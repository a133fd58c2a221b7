/*
 * Owns the list of voices and the back end that plays them. Start, Stop, SetPaused and Seek edit
 * the list and tell the back end at once through Changed. BeforeUpdate then runs once per frame:
 * it copies settings from the sources, lets the back end advance the voices and removes those that
 * finished.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

AudioSystem::AudioSystem() : backend(std::make_unique<NullAudioBackend>()) {}

AudioSystem::~AudioSystem() {
    voices.clear();
    backend.reset();
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> next) {
    // The old back end is destroyed here, and the new one is then given the running voices, so
    // they carry on from their last known `time`.
    backend = std::move(next);
    backend->Changed(voices);
}

bool AudioSystem::UseSdlOutput() {
    std::string error;
    auto sdl = SdlAudioBackend::Open(error);
    if (!sdl) {
        Log::Warning("Audio: " + error + "; sounds play silently");
        return false;
    }
    Log::Info("Audio: playing through SDL (" + sdl->Describe() + ")");
    SetBackend(std::move(sdl));
    return true;
}

void AudioSystem::UseNullOutput() { SetBackend(std::make_unique<NullAudioBackend>()); }

std::uint64_t AudioSystem::Start(AudioSource& source) {
    // A source has at most one voice, so starting again replaces the old one. The back end hears
    // of both changes in the single Changed call below.
    std::erase_if(voices, [&](const AudioVoice& v) { return v.source.Get() == &source; });
    AudioVoice v;
    // Ids are not reused, so an id kept after its voice has gone cannot reach a later sound.
    v.id = nextId++;
    v.source = &source;
    v.clip = source.clip;
    v.volume = Clamp01(source.volume);
    v.loop = source.loop;
    v.startFrame = Runtime::Current().frameCount;
    voices.push_back(std::move(v));
    backend->Changed(voices);
    return voices.back().id;
}

void AudioSystem::Stop(std::uint64_t voice) {
    // An id that matches nothing, including 0, leaves the back end undisturbed.
    if (std::erase_if(voices, [&](const AudioVoice& v) { return v.id == voice; }) > 0) backend->Changed(voices);
}

void AudioSystem::SetPaused(std::uint64_t voice, bool paused) {
    for (auto& v : voices)
        if (v.id == voice && v.paused != paused) {
            v.paused = paused;
            backend->Changed(voices);
        }
}

void AudioSystem::Seek(std::uint64_t voice, double seconds) {
    for (auto& v : voices)
        if (v.id == voice) {
            double length = v.clip ? v.clip->Length() : 0.0;
            // In a 2 second clip, seeking to 5 gives 2 and seeking to -1 gives 0.
            v.time = std::clamp(seconds, 0.0, length);
            v.finished = false;
            // Tells the mixer to take over the new `time`; without the increment it would keep its
            // own position and the seek would not be heard.
            ++v.generation;
            backend->Changed(voices);
        }
}

const AudioVoice* AudioSystem::Find(std::uint64_t voice) const {
    if (voice == 0) return nullptr;
    for (auto& v : voices)
        if (v.id == voice) return &v;
    return nullptr;
}

void AudioSystem::BeforeUpdate() {
    // Has to come before the loop, which reads through `source`. The back end needs no separate
    // notice, as Advance receives the shortened list.
    std::erase_if(voices, [](const AudioVoice& v) { return !v.source; });
    for (auto& v : voices) {
        // Volume and loop follow the source while it plays, but the clip is fixed at Start, so a
        // newly assigned one needs another Play.
        v.volume = Clamp01(v.source->volume);
        v.loop = v.source->loop;
    }
    Runtime& rt = Runtime::Current();
    backend->Advance(voices, rt.deltaTime, rt.frameCount);
    // Ended voices are kept until the back end has marked them, then removed, and Changed lets the
    // output drop its copies too.
    if (std::erase_if(voices, [](const AudioVoice& v) { return v.finished; }) > 0) backend->Changed(voices);
}

}  // namespace engine
