/*
 * Follows an AudioSource through play, pause, stop, looping and volume changes, with the scene
 * fixture's frames as the clock. Tests set fields on the source, advance game time with Frames or
 * Step, and then look at the source or at the AudioSystem's voice list. The last test sets the
 * same fields from scene text and checks which source starts by itself.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/common/SceneFixture.h"

using namespace engine;

namespace {

// At 1000 Hz one frame is one millisecond, so 0.25 seconds gives 250 frames.
std::shared_ptr<AudioClip> Tone(float seconds, float level = 0.5f) {
    int n = static_cast<int>(seconds * 1000);
    return std::make_shared<AudioClip>("tone", n, 1, 1000, std::vector<float>(static_cast<size_t>(n), level));
}

// Every source sits on an object named "Speaker", the name expected in the log line about playing
// while switched off.
class AudioSourceScene : public testing_support::SceneFixture {
protected:
    AudioSource* MakeSource(float clipSeconds, bool loop = false) {
        auto* go = GameObject::Create("Speaker");
        auto* s = go->AddComponent<AudioSource>();
        s->clip = Tone(clipSeconds);
        s->loop = loop;
        return s;
    }
};

TEST_F(AudioSourceScene, PlaysForTheClipLengthInGameTime) {
    auto* s = MakeSource(0.5f);
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    // Half a second is 30 frames, so after 29 the clip is at about 0.483 s and the next frame ends
    // it.
    Frames(29);  // 60 frames per second: the last frame before half a second has passed
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->Time(), 29.0f / 60.0f, 1e-4f);
    Frames(1);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_FLOAT_EQ(s->Time(), 0.0f);

    s->Play();
    runtime->timeScale = 0;
    Step(2);
    EXPECT_TRUE(s->IsPlaying()) << "no game time passes at time scale 0";
    // At double speed 0.3 s of stepping passes 0.6 s of game time, more than the clip's 0.5 s.
    runtime->timeScale = 2;
    Step(0.3);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioSourceScene, ALoopingClipKeepsPlayingUntilStopped) {
    auto* s = MakeSource(0.25f, true);
    s->Play();
    // Four rounds of 0.25 s take 1.0 s, which leaves the fifth at about 0.1 s.
    Step(1.1);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_LT(s->Time(), 0.25f);
    EXPECT_NEAR(s->Time(), 0.1f, 0.02f);
    s->loop = false;
    // About 0.15 s of the current round is left, so 0.2 s is enough to reach its end.
    Step(0.2);
    EXPECT_FALSE(s->IsPlaying()) << "turning the loop off lets it end";
}

TEST_F(AudioSourceScene, PauseHoldsTheTimeAndStopOrSwitchingOffEnds) {
    auto* s = MakeSource(1.0f);
    s->Play();
    Step(0.3);
    s->Pause();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(s->IsPaused());
    float held = s->Time();
    Step(2);
    EXPECT_FLOAT_EQ(s->Time(), held);
    s->UnPause();
    EXPECT_TRUE(s->IsPlaying());
    // The 0.3 s before the pause and 0.5 s after it make 0.8 s; the 2 s in between must not count.
    // The tolerance is just under two frames.
    Step(0.5);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->Time(), 0.8f, 0.03f);
    s->SetTime(0.1f);
    EXPECT_FLOAT_EQ(s->Time(), 0.1f);
    s->Play();
    EXPECT_FLOAT_EQ(s->Time(), 0.0f) << "Play starts over";

    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    // Switching the object off ends the sound, and a Play while it is off starts nothing and logs
    // a line instead.
    s->GetGameObject().SetActive(false);
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(log->Contains("AudioSource on 'Speaker': cannot play while it is switched off"));
    // The source is playing again when its object is destroyed, so the empty voice list shows that
    // destruction also removes a running voice. The frames give the destruction time to take
    // effect.
    s->GetGameObject().SetActive(true);
    s->Play();
    Destroy(&s->GetGameObject());
    Frames(2);
    EXPECT_TRUE(runtime->System<AudioSystem>().Voices().empty());
}

TEST_F(AudioSourceScene, VolumeReachesTheVoiceClampedAndAtOnce) {
    auto* s = MakeSource(1.0f);
    s->volume = 0.4f;
    s->Play();
    // A reference, not a copy, so the checks after each frame read the system's current voices.
    auto& voices = runtime->System<AudioSystem>().Voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_FLOAT_EQ(voices[0].volume, 0.4f);
    s->volume = 0.7f;
    Frames(1);
    EXPECT_FLOAT_EQ(voices[0].volume, 0.7f) << "a running sound follows its source's volume";
    // A field change reaches the voice with the next frame, held to the range 0 to 1: 3 becomes 1
    // and -1 becomes 0.
    s->volume = 3;
    Frames(1);
    EXPECT_FLOAT_EQ(voices[0].volume, 1.0f);
    s->volume = -1;
    Frames(1);
    EXPECT_FLOAT_EQ(voices[0].volume, 0.0f);
}

TEST_F(AudioSourceScene, SceneFieldsAndPlayOnAwake) {
    LoadSceneText(R"({"objects":[
      {"name":"Music","components":[{"type":"AudioSource","clip":"background","loop":true,"volume":0.6,
                                     "playOnAwake":true}]},
      {"name":"Click","components":[{"type":"AudioSource","clip":"click"}]}]})");
    auto* music = runtime->Find("Music")->GetComponent<AudioSource>();
    auto* click = runtime->Find("Click")->GetComponent<AudioSource>();
    ASSERT_NE(music->clip, nullptr);
    EXPECT_TRUE(music->loop);
    EXPECT_FLOAT_EQ(music->volume, 0.6f);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FALSE(click->IsPlaying()) << "playOnAwake is off unless the scene sets it";
    EXPECT_FALSE(click->playOnAwake);
    // Half a second past the clip's own length, so only a loop can still be playing.
    Step(music->clip->Length() + 0.5f);
    EXPECT_TRUE(music->IsPlaying());
}

}  // namespace
