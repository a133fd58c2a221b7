/*
 * Tests the mixer with constant-level clips, whose mixed output can be worked out by hand, then
 * the SDL output with a real AudioSource. A list of voices goes to the mixer through Sync, Mix
 * fills an output buffer, and a later Sync brings playing time and finished state back into the
 * same list. One test runs Mix on a second thread while the main thread keeps changing the list.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlAudioBackend.h"
#include "tests/common/SceneFixture.h"

using namespace engine;

namespace {

// At the default 100 Hz one frame lasts 10 ms, which keeps the expected times easy to work out.
std::shared_ptr<const AudioClip> Constant(int frames, float level, int frequency = 100) {
    return std::make_shared<AudioClip>("c", frames, 1, frequency, std::vector<float>(static_cast<size_t>(frames), level));
}

AudioVoice Voice(std::uint64_t id, std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
    AudioVoice v;
    v.id = id;
    v.clip = std::move(clip);
    v.volume = volume;
    v.loop = loop;
    return v;
}

// The 20 floats hold 10 stereo frames. Each should be 0.8 * 0.5 + 0.3 * 1 = 0.7, the same in both
// channels.
TEST(AudioMixer, MixesVoicesScaledByVolumeIntoEveryChannel) {
    AudioMixer mixer(100, 2);
    std::vector<AudioVoice> voices{Voice(1, Constant(50, 0.8f), 0.5f, false), Voice(2, Constant(50, 0.3f), 1, false)};
    mixer.Sync(voices, false);
    std::vector<float> out(20);
    mixer.Mix(out.data(), 10);
    for (float s : out) EXPECT_NEAR(s, 0.7f, 1e-5f);

    // At full volume the sum is 0.8 + 0.3 = 1.1, which is over the limit.
    voices[1].volume = 1;
    voices[0].volume = 1;
    mixer.Sync(voices, true);
    mixer.Mix(out.data(), 10);
    for (float s : out) EXPECT_FLOAT_EQ(s, 1.0f) << "the sum is clamped";
    // The second Mix ran after this Sync, so only the first 10 frames are counted.
    EXPECT_NEAR(voices[0].time, 0.1, 1e-9) << "read back: 10 frames at 100 Hz";
}

TEST(AudioMixer, ClipsEndOrLoopAndFollowTheirOwnRate) {
    AudioMixer mixer(200, 1);
    std::vector<AudioVoice> voices{Voice(1, Constant(10, 0.5f), 1, false), Voice(2, Constant(10, 0.25f), 1, true)};
    mixer.Sync(voices, false);
    std::vector<float> out(50);
    mixer.Mix(out.data(), 50);  // a 100 Hz clip of 10 frames lasts 20 output frames at 200 Hz
    EXPECT_NEAR(out[0], 0.75f, 1e-5f);
    EXPECT_NEAR(out[19], 0.75f, 1e-5f);
    EXPECT_NEAR(out[20], 0.25f, 1e-5f);
    EXPECT_NEAR(out[49], 0.25f, 1e-5f);
    // The looping voice has played 50 / 200 = 0.25 s, which is 25 clip frames. Two full rounds of
    // 10 leave it at frame 5, or 0.05 s.
    mixer.Sync(voices, true);
    EXPECT_TRUE(voices[0].finished);
    EXPECT_FALSE(voices[1].finished);
    EXPECT_NEAR(voices[1].time, 0.05, 1e-9);

    // With the ended voice removed, index 0 is the looping one, so the silence below comes from
    // its pause and not from a clip running out.
    voices.erase(voices.begin());
    voices[0].paused = true;
    mixer.Sync(voices, true);
    mixer.Mix(out.data(), 50);
    for (float s : out) EXPECT_EQ(s, 0.0f);
}

// Main thread starts, changes and stops voices while another thread mixes, as SDL's does. The
// pacing counter is relaxed, so only the mixer's own lock orders the two sides for the race checker.
TEST(AudioMixer, MixingThreadAndMainThreadMeetOnlyUnderTheLock) {
    AudioMixer mixer(1000, 2);
    std::atomic<bool> done{false};
    std::atomic<int> syncs{0}, buffers{0};
    std::thread output([&] {
        std::vector<float> out(2 * 64);
        // No count equals -1, so the first buffer does not have to wait for a Sync.
        int seen = -1;
        while (!done.load(std::memory_order_relaxed)) {
            int now = syncs.load(std::memory_order_relaxed);
            // At most one buffer is mixed per observed count, which spreads the mixing over the
            // main thread's changes.
            if (now == seen) {
                std::this_thread::yield();
                continue;
            }
            seen = now;
            mixer.Mix(out.data(), 64);
            buffers.fetch_add(1, std::memory_order_relaxed);
        }
    });
    std::vector<AudioVoice> voices;
    // Runs at least 300 rounds, and longer if needed until 10 buffers are mixed, so a slowly
    // scheduled output thread still overlaps with the changes.
    for (std::uint64_t i = 1; i <= 300 || buffers.load(std::memory_order_relaxed) < 10; ++i) {
        voices.push_back(Voice(i, Constant(50, 0.1f, 1000), 0.5f, i % 3 == 0));
        // Dropping the oldest keeps at most four voices and makes sounds vanish while the other
        // thread may be mixing.
        if (voices.size() > 4) voices.erase(voices.begin());
        voices.back().generation = static_cast<std::uint32_t>(i % 2);
        mixer.Sync(voices, true);
        syncs.fetch_add(1, std::memory_order_relaxed);
    }
    done = true;
    // Joined before the final Sync, so the times checked below can no longer move.
    output.join();
    mixer.Sync(voices, true);
    for (auto& v : voices) EXPECT_GE(v.time, 0.0);
}

class SdlOutput : public testing_support::SceneFixture {};

// Either outcome is accepted: without a device the test checks the silent fallback and its log
// line, then skips the rest.
TEST_F(SdlOutput, PlaysThroughADeviceOrFallsBackWithALogLine) {
    // The dummy driver needs no sound card; it runs SDL's callback thread like a real one.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    // Constant returns a pointer to const, but the source's field is not const. The clip itself
    // was created non-const, so the cast is valid.
    s->clip = std::const_pointer_cast<AudioClip>(Constant(44100, 0.2f, 44100));
    s->Play();
    bool opened = Audio::UseSdlOutput();
    if (!opened) {
        EXPECT_EQ(Audio::OutputName(), "null");
        EXPECT_TRUE(log->ContainsPart("sounds play silently"));
        GTEST_SKIP() << "no SDL audio device here";
    }
    EXPECT_EQ(Audio::OutputName(), "SDL");
    EXPECT_TRUE(log->ContainsPart("Audio: playing through SDL (dummy"));
    EXPECT_TRUE(s->IsPlaying()) << "a sound that was playing moves to the new output";
    // Wait (at most half a second of wall time) until the callback has mixed some of the clip.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    // A frame runs on each pass so that the source can pick up the time reached by the callback.
    while (s->Time() == 0.0f && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Frames(1);
    }
    EXPECT_GT(s->Time(), 0.0f);
    s->Stop();
    Frames(1);
    Audio::UseNullOutput();
    EXPECT_EQ(Audio::OutputName(), "null");
}

}  // namespace
