/*
 * Keeps its own entry for each voice, matched by id, and sums them into the output buffer. Sync
 * copies settings from the main thread's voices into the entries and can copy positions back,
 * while Mix moves the positions on as it produces samples. Once an entry exists its position
 * belongs to the mixer, until a new generation number replaces the entry.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioMixer::AudioMixer(int freq, int ch) : frequency(std::max(freq, 1)), channels(std::max(ch, 1)) {}

void AudioMixer::Sync(std::vector<AudioVoice>& voices, bool readBack) {
    std::lock_guard lock(mutex);
    // Entries whose voice is gone are dropped here, which also lets go of their clip on the
    // calling thread.
    std::erase_if(entries, [&](const Entry& e) {
        return std::none_of(voices.begin(), voices.end(), [&](const AudioVoice& v) { return v.id == e.id; });
    });
    for (auto& v : voices) {
        auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.id == v.id; });
        // A new voice or a changed generation starts from the voice's `time`. Otherwise that time
        // is ignored, because Mix may have moved further since it was last read back.
        if (it == entries.end() || it->generation != v.generation) {
            double start = v.clip ? v.time * v.clip->Frequency() : 0.0;
            Entry e{v.id, v.generation, v.clip, start, v.volume, v.loop, v.paused, v.finished || !v.clip};
            if (it == entries.end()) entries.push_back(std::move(e));
            else *it = std::move(e);
            continue;
        }
        it->volume = v.volume;
        it->loop = v.loop;
        it->paused = v.paused;
        if (readBack) {
            v.time = it->frame / it->clip->Frequency();
            v.finished = it->finished;
        }
    }
}

void AudioMixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels), 0.0f);
    std::lock_guard lock(mutex);
    for (auto& e : entries) {
        if (e.paused || e.finished) continue;
        const AudioClip& clip = *e.clip;
        const int length = clip.Samples(), clipChannels = clip.Channels();
        if (length == 0) {
            e.finished = true;
            continue;
        }
        // Clip frames per output frame: a 22050 Hz clip in a 44100 Hz output gives 0.5, so the
        // position falls between two clip frames every other step.
        const double step = static_cast<double>(clip.Frequency()) / frequency;
        for (int f = 0; f < frames; ++f) {
            if (e.frame >= length) {
                if (!e.loop) {
                    e.finished = true;
                    break;
                }
                // Keeps the fraction past the end, so a loop does not drift: with length 100,
                // position 100.5 becomes 0.5.
                e.frame = std::fmod(e.frame, length);
            }
            int i0 = static_cast<int>(e.frame);
            // The second frame to blend with. At the last frame a looping clip blends into its
            // first one; any other repeats the last.
            int i1 = i0 + 1 < length ? i0 + 1 : (e.loop ? 0 : i0);
            float t = static_cast<float>(e.frame - i0);
            for (int c = 0; c < channels; ++c) {
                // A mono clip goes to every output channel. Otherwise clip channels repeat, so
                // stereo on four outputs plays as 0, 1, 0, 1.
                int cc = clipChannels == 1 ? 0 : c % clipChannels;
                float s = clip.Sample(i0, cc) + (clip.Sample(i1, cc) - clip.Sample(i0, cc)) * t;
                out[static_cast<size_t>(f) * static_cast<size_t>(channels) + static_cast<size_t>(c)] += s * e.volume;
            }
            e.frame += step;
        }
    }
    // Clamped only after all voices are added: 0.8 and 0.7 make 1.5, which is cut to 1.
    for (size_t i = 0; i < static_cast<size_t>(frames) * static_cast<size_t>(channels); ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace engine
