#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A sound held in memory as float samples (-1..1), channels interleaved. The samples never change
// after creation, which is what lets the output thread read them without a lock.
class AudioClip {
public:
    // `data` holds samples * channels values; a shorter list is padded with silence.
    AudioClip(std::string name, int samples, int channels, int frequency, std::vector<float> data);

    std::string name;
    int Samples() const { return samples; }      // per channel
    int Channels() const { return channels; }
    int Frequency() const { return frequency; }  // samples per second
    float Length() const { return frequency > 0 ? static_cast<float>(samples) / static_cast<float>(frequency) : 0.0f; }
    const std::vector<float>& Data() const { return data; }
    float Sample(int frame, int channel) const {
        return data[static_cast<size_t>(frame) * static_cast<size_t>(channels) + static_cast<size_t>(channel)];
    }

    // Reads WAV bytes (PCM, float and the ADPCM kinds); null with the reason in `error`.
    static std::shared_ptr<AudioClip> FromWav(const std::string& bytes, const std::string& name, std::string& error);
    // Reads a WAV file; null, with a log line naming the file, when it is missing or broken.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& path);

private:
    int samples, channels, frequency;
    std::vector<float> data;
};

}  // namespace engine
