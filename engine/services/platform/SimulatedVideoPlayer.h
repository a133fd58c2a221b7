#pragma once
#include "engine/services/platform/VideoPlayer.h"

namespace engine {

// A player that shows no pictures: it moves through the clip in the time the frame loop gives
// it, ends (or loops) at the clip's length and raises the player's events from Advance().
class SimulatedVideoPlayer : public VideoPlayer {
public:
    void SetClip(std::optional<VideoClip> clip) override;
    std::optional<VideoClip> Clip() const override { return clip; }
    void Play() override;
    void Pause() override { playing = false; }  // keeps the time
    void Stop() override;
    bool IsPlaying() const override { return playing; }
    void SetLooping(bool value) override { looping = value; }
    bool IsLooping() const override { return looping; }
    double Time() const override { return time; }
    double Length() const override { return clip ? clip->lengthSeconds : 0; }

    // realSeconds of playback pass; at the end loopPointReached is raised, then playback either
    // starts over (looping; several passes in one long step raise it several times) or stops at 0.
    void Advance(double realSeconds);

private:
    std::optional<VideoClip> clip;
    bool playing = false;
    bool looping = false;
    double time = 0;
    int generation = 0;  // moves when SetClip, Play or Stop changes what plays
};

}  // namespace engine
