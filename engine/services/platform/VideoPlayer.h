#pragma once
#include <optional>
#include <string>

#include "engine/services/ServiceEvent.h"
#include "engine/services/platform/VideoClip.h"

namespace engine {

// Plays one clip at a time. Main thread only.
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;

    // Replaces the clip (stopping playback); nothing leaves the player without one.
    virtual void SetClip(std::optional<VideoClip> clip) = 0;
    virtual std::optional<VideoClip> Clip() const = 0;
    // Starts or resumes; without a playable clip raises errorReceived and stays stopped.
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;  // back to the start
    virtual bool IsPlaying() const = 0;
    virtual void SetLooping(bool looping) = 0;
    virtual bool IsLooping() const = 0;
    virtual double Time() const = 0;    // seconds into the clip
    virtual double Length() const = 0;  // seconds; 0 without a clip

    ServiceEvent<> loopPointReached;             // the clip reached its end (each pass when looping)
    ServiceEvent<std::string> errorReceived;     // why a clip cannot be played
};

}  // namespace engine
