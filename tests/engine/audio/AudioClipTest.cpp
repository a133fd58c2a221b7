/*
 * Checks that WAV data becomes float samples with the right shape, that clips load both by path
 * and by resource name, and that unreadable files yield null and a log line. Wav builds whole
 * files in memory from raw sample bytes; the first test decodes them directly, while the
 * AudioFiles tests write them into a temporary folder first. The last test loads the game's own
 * sounds and checks their length and loudness.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "engine/EngineTypes.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "tests/common/TempFolder.h"

using namespace engine;

namespace {

// A WAV file: a RIFF header, a fmt chunk and a data chunk holding `data` as given.
std::string Wav(int format, int channels, int rate, int bits, const std::string& data) {
    // The integers are copied as they lie in memory, which gives the byte order WAV needs on a
    // little-endian machine.
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // Bytes in one frame across the channels: 16-bit stereo gives 2 * 16 / 8 = 4, and at 22050 Hz
    // a byte rate of 88200.
    int block = channels * bits / 8;
    std::string fmt = u16(std::uint16_t(format)) + u16(std::uint16_t(channels)) + u32(std::uint32_t(rate)) +
                      u32(std::uint32_t(rate * block)) + u16(std::uint16_t(block)) + u16(std::uint16_t(bits));
    // The RIFF size counts everything after itself. With 8 bytes of data that is 4 for "WAVE", 24
    // for the fmt chunk and 16 for the data chunk, 44 in all.
    std::string body = "WAVE" + std::string("fmt ") + u32(std::uint32_t(fmt.size())) + fmt + "data" +
                       u32(std::uint32_t(data.size())) + data;
    return "RIFF" + u32(std::uint32_t(body.size())) + body;
}

// The caller names T, because it sets the sample width: the same numbers take one byte each as
// uint8_t and two as int16_t.
template <class T>
std::string Bytes(std::initializer_list<T> values) {
    std::string out;
    for (T v : values) out.append(reinterpret_cast<const char*>(&v), sizeof(T));
    return out;
}

struct Format {
    const char* what;
    std::string file;
    int samples, channels, frequency;
    std::vector<float> expected;  // the first frames, channels interleaved
};

// 16-bit samples are signed, so 16384 / 32768 is 0.5. 8-bit ones are unsigned around 128, so 192
// becomes (192 - 128) / 128 = 0.5. The tolerance of 0.01 lets 32767, just under full scale, count
// as 1. Stereo counts frames: four values make two samples.
TEST(AudioClipWav, SampleFormatsAreReadAsFloats) {
    const Format formats[] = {
        {"16-bit mono", Wav(1, 1, 8000, 16, Bytes<std::int16_t>({0, 16384, -16384, 32767})), 4, 1, 8000,
         {0, 0.5f, -0.5f, 1}},
        {"8-bit mono", Wav(1, 1, 11025, 8, Bytes<std::uint8_t>({128, 192, 64})), 3, 1, 11025, {0, 0.5f, -0.5f}},
        {"16-bit stereo", Wav(1, 2, 22050, 16, Bytes<std::int16_t>({16384, -16384, 0, 8192})), 2, 2, 22050,
         {0.5f, -0.5f, 0, 0.25f}},
        {"float mono", Wav(3, 1, 48000, 32, Bytes<float>({0.25f, -0.75f})), 2, 1, 48000, {0.25f, -0.75f}},
    };
    for (auto& f : formats) {
        std::string error;
        auto clip = AudioClip::FromWav(f.file, "x", error);
        ASSERT_NE(clip, nullptr) << f.what << ": " << error;
        EXPECT_EQ(clip->Samples(), f.samples) << f.what;
        EXPECT_EQ(clip->Channels(), f.channels) << f.what;
        EXPECT_EQ(clip->Frequency(), f.frequency) << f.what;
        ASSERT_GE(clip->Data().size(), f.expected.size()) << f.what;
        for (size_t i = 0; i < f.expected.size(); ++i) EXPECT_NEAR(clip->Data()[i], f.expected[i], 0.01f) << f.what << " #" << i;
    }
}

// The resource roots are global state, so they are saved on construction and put back on
// destruction; a test can add its folder without affecting later ones.
class AudioFiles : public testing::Test {
protected:
    AudioFiles() : roots(Resources::Roots()) {
        RegisterTypes();
        std::filesystem::create_directories(folder / "sounds");
    }
    ~AudioFiles() override { Resources::SetRoots(roots); }
    // The unnamed stream closes at the end of its statement, so the file is complete on disk
    // before the path is returned.
    std::string Put(const std::string& name, const std::string& bytes) {
        auto path = folder / "sounds" / (name + ".wav");
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    test::TempFolder folder;
    std::vector<std::filesystem::path> roots;
    LogCapture log;
};

TEST_F(AudioFiles, LengthComesFromTheHeader) {
    // 2400 bytes at two bytes per sample are 1200 samples, and 1200 / 8000 Hz is 0.15 seconds.
    std::string path = Put("beep", Wav(1, 1, 8000, 16, std::string(2 * 1200, '\0')));
    auto clip = AudioClip::LoadWav(path);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, "beep");
    EXPECT_EQ(clip->Samples(), 1200);
    EXPECT_FLOAT_EQ(clip->Length(), 0.15f);

    // With the temporary folder as a root, the bare name is enough to find sounds/beep.wav in it.
    Resources::AddRootFirst(folder.Path());
    auto byName = Resources::Load<AudioClip>("beep");
    ASSERT_NE(byName, nullptr);
    EXPECT_FLOAT_EQ(byName->Length(), 0.15f);
    EXPECT_EQ(Resources::Load<AudioClip>("nothing"), nullptr);
}

TEST_F(AudioFiles, BrokenFilesAreRefusedWithTheirName) {
    std::string good = Wav(1, 1, 8000, 16, std::string(200, '\0'));
    std::string noFmt = good;
    // Offset 12 skips "RIFF", the size and "WAVE", four bytes each.
    std::memcpy(noFmt.data() + 12, "junk", 4);  // the fmt chunk renamed
    // Each case breaks at a different point. "cut" stops at byte 30, inside the fmt data that runs
    // from byte 20 to 36; "nofmt" keeps its full length but has no chunk of that name.
    const std::pair<const char*, std::string> cases[] = {
        {"text", "this is not a sound"},
        {"empty", ""},
        {"cut", good.substr(0, 30)},
        {"nofmt", noFmt},
        {"zerochannels", Wav(1, 0, 8000, 16, std::string(16, '\0'))},
    };
    for (auto& [name, bytes] : cases) {
        std::string path = Put(name, bytes);
        // Cleared for each case, so a message left by an earlier file cannot satisfy the check.
        log.Clear();
        EXPECT_EQ(AudioClip::LoadWav(path), nullptr) << name;
        EXPECT_TRUE(log.ContainsPart("Could not read sound '" + path + "': not a readable WAV file: ")) << testing::PrintToString(log.Texts());
    }
    log.Clear();
    EXPECT_EQ(AudioClip::LoadWav((folder / "absent.wav").string()), nullptr);
    EXPECT_TRUE(log.ContainsPart("absent.wav': the file could not be opened"));
}

TEST(AudioAssets, EveryGameSoundLoads) {
    RegisterTypes();
    for (const char* name : {"click", "pickup", "vibrate", "wiper", "sponge", "spray", "background"}) {
        auto clip = Resources::Load<AudioClip>(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->Length(), 0.03f) << name;
        EXPECT_LT(clip->Length(), 5.0f) << name;
        // The peak is taken over absolute values, so one check finds silence and the other finds
        // samples beyond full scale on either side.
        float peak = 0;
        for (float s : clip->Data()) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.1f) << name << " is silent";
        EXPECT_LE(peak, 1.0f) << name;
    }
}

}  // namespace
