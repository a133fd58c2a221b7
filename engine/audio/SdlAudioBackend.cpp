/*
 * Connects the voices to an SDL device whose thread pulls samples from an AudioMixer. Open starts
 * the audio subsystem, creates the mixer, opens the device and only then lets it run. From there
 * the main thread passes voices in through Advance and Changed, while Callback fills the buffers.
 */
#include "engine/audio/SdlAudioBackend.h"

namespace engine {

namespace {
constexpr int OutputFrequency = 44100;
constexpr int OutputChannels = 2;
// At 44100 Hz, 1024 frames last about 23 ms, which is roughly how coarsely voice positions move.
constexpr int BufferFrames = 1024;
}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio could not start: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    backend->mixer = std::make_unique<AudioMixer>(OutputFrequency, OutputChannels);
    SDL_AudioSpec want{};
    want.freq = OutputFrequency;
    want.format = AUDIO_F32SYS;
    want.channels = OutputChannels;
    want.samples = BufferFrames;
    want.callback = &SdlAudioBackend::Callback;
    // The callback gets the mixer itself and not the back end, so the mixer must exist before the
    // device opens.
    want.userdata = backend->mixer.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device wants behind the callback.
    backend->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (backend->device == 0) {
        error = std::string("no audio output device opened: ") + SDL_GetError();
        // With `device` still 0 the destructor returns early, so the subsystem started above has
        // to be released here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused; the callbacks start with this call.
    SDL_PauseAudioDevice(backend->device, 0);
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (device == 0) return;
    // Closing waits for the callback thread, so the mixer outlives every callback.
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::Callback(void* mixer, Uint8* stream, int length) {
    auto* m = static_cast<AudioMixer*>(mixer);
    // SDL gives the length in bytes: 8192 bytes of stereo floats are 8192 / (4 * 2) = 1024 frames.
    m->Mix(reinterpret_cast<float*>(stream), length / static_cast<int>(sizeof(float) * static_cast<size_t>(m->Channels())));
}

// The game time is ignored, and positions and ends are read back from the mixer instead.
void SdlAudioBackend::Advance(std::vector<AudioVoice>& voices, double, std::uint64_t) { mixer->Sync(voices, true); }

// Nothing is read back here, so between frames the voices keep the times they were given by the
// last Advance or seek.
void SdlAudioBackend::Changed(std::vector<AudioVoice>& voices) { mixer->Sync(voices, false); }

std::string SdlAudioBackend::Describe() const {
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::string(driver ? driver : "?") + ", " + std::to_string(mixer->Frequency()) + " Hz, " +
           std::to_string(mixer->Channels()) + " channels";
}

}  // namespace engine
