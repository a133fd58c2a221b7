#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioVoice.h"

namespace engine {

// Mixes the voices into an output buffer on the output thread. The main thread hands the voices
// over with Sync; both sides meet only under the mutex, briefly, and clips are released on the
// main thread only.
class AudioMixer {
public:
    AudioMixer(int frequency, int channels);
    int Frequency() const { return frequency; }
    int Channels() const { return channels; }

    // Main thread: makes the mixed set match `voices` (new ones and seeks start at their `time`);
    // with readBack, writes each voice's position and end back into it.
    void Sync(std::vector<AudioVoice>& voices, bool readBack);
    // Output thread: `frames` frames of interleaved floats, clamped to -1..1.
    void Mix(float* out, int frames);

private:
    struct Entry {
        std::uint64_t id;
        std::uint32_t generation;
        std::shared_ptr<const AudioClip> clip;
        double frame;  // position in clip frames
        float volume;
        bool loop, paused, finished;
    };
    const int frequency, channels;
    std::mutex mutex;
    std::vector<Entry> entries;
};

}  // namespace engine
