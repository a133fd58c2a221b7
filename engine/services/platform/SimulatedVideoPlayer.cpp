/*
 * Keeps a playback clock that moves only in Advance; the other methods just set the state it
 * reads. The generation counter tells Advance whether an event handler replaced or restarted
 * playback under it.
 */
#include "engine/services/platform/SimulatedVideoPlayer.h"

#include "engine/core/Log.h"

namespace engine {

void SimulatedVideoPlayer::SetClip(std::optional<VideoClip> value) {
    clip = std::move(value);
    playing = false;
    time = 0;
    ++generation;
}

void SimulatedVideoPlayer::Play() {
    std::string problem;
    // Written as a negated comparison so that a NaN length is refused too.
    if (!clip) problem = "video player has no clip to play";
    else if (!(clip->lengthSeconds > 0)) problem = "video clip " + clip->name + " has no length to play";
    if (!problem.empty()) {
        Log::Error(problem);
        playing = false;
        errorReceived.Raise(problem);
        return;
    }
    // Play on a running clip changes nothing, so it does not count as a restart.
    if (!playing) ++generation;
    playing = true;
}

void SimulatedVideoPlayer::Stop() {
    playing = false;
    time = 0;
    ++generation;
}

void SimulatedVideoPlayer::Advance(double realSeconds) {
    if (!playing || !clip || realSeconds <= 0) return;
    time += realSeconds;
    // A looping 2 s clip at 1.5 s advanced by 3 s goes 4.5, 2.5, 0.5 and raises the event twice. A
    // handler that pauses ends the loop through playing.
    while (playing && time >= clip->lengthSeconds) {
        const int before = generation;
        loopPointReached.Raise();
        if (generation != before) return;  // a handler changed the clip or restarted playback
        if (looping) {
            time -= clip->lengthSeconds;
        } else {
            playing = false;
            time = 0;
        }
    }
}

}  // namespace engine
