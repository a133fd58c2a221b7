/*
 * Turns WAV data into clips of interleaved float samples. LoadWav reads the file and hands its
 * bytes to FromWav, which lets SDL decode them, converts other sample formats to float and builds
 * the clip. Channel count and sample rate stay those of the file, since the mixer adapts both
 * while playing.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

AudioClip::AudioClip(std::string clipName, int sampleCount, int channelCount, int freq, std::vector<float> samplesIn)
    : name(std::move(clipName)),
      samples(std::max(sampleCount, 0)),
      channels(std::max(channelCount, 1)),
      frequency(std::max(freq, 1)),
      data(std::move(samplesIn)) {
    // Makes the list exactly samples * channels long, which Sample() relies on for its unchecked
    // index. With 3 samples, 2 channels and 4 values given, two zeros are added; surplus values
    // are cut off.
    data.resize(static_cast<size_t>(samples) * static_cast<size_t>(channels), 0.0f);
}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::string& bytes, const std::string& clipName,
                                              std::string& error) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 hands `rw` over to SDL, which closes it on failure as well as on success.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
        error = std::string("not a readable WAV file: ") + SDL_GetError();
        return nullptr;
    }
    std::vector<float> out;
    if (spec.format == AUDIO_F32SYS) {
        out.resize(length / sizeof(float));
        std::memcpy(out.data(), buffer, out.size() * sizeof(float));
    } else {
        SDL_AudioStream* stream =
            SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_F32SYS, spec.channels, spec.freq);
        // The flush makes the stream release what it still holds back for conversion, so the size
        // asked for next covers the whole sound.
        if (stream && SDL_AudioStreamPut(stream, buffer, static_cast<int>(length)) == 0 &&
            SDL_AudioStreamFlush(stream) == 0) {
            out.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(float));
            SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size() * sizeof(float)));
        } else {
            error = std::string("could not convert its samples: ") + SDL_GetError();
        }
        if (stream) SDL_FreeAudioStream(stream);
    }
    SDL_FreeWAV(buffer);
    // Success is judged by `error` still being empty, so callers must pass in an empty string.
    if (!error.empty()) return nullptr;
    int frames = static_cast<int>(out.size() / static_cast<size_t>(spec.channels));
    return std::make_shared<AudioClip>(clipName, frames, spec.channels, spec.freq, std::move(out));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path) {
    auto bytes = Resources::ReadFile(path);
    std::string error;
    if (!bytes) error = "the file could not be opened";
    // "sounds/ui/click.wav" gives "click". Without a slash, npos + 1 wraps to 0 and the whole path
    // is kept.
    std::string stem = path.substr(path.find_last_of('/') + 1);
    stem = stem.substr(0, stem.find_last_of('.'));
    auto clip = bytes ? FromWav(*bytes, stem, error) : nullptr;
    if (!clip) Log::Error("Could not read sound '" + path + "': " + error);
    return clip;
}

}  // namespace engine
