#pragma once
#include <chrono>
#include <string>

namespace engine {

enum class LastFetchStatus { Success = 0, Failure = 1, Pending = 2, NoFetchYet = 3 };
enum class FetchFailureReason { Invalid = 0, Throttled = 1, Error = 2 };  // Invalid: no failure

// What the remote configuration client reports about its fetches.
struct FetchInfo {
    using Clock = std::chrono::system_clock;

    LastFetchStatus lastFetchStatus = LastFetchStatus::NoFetchYet;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    Clock::time_point throttledEndTime{};  // fetches are refused until then; the epoch when never throttled
    Clock::time_point fetchTime{};         // the last successful fetch; the epoch when none yet

    // "2025-03-01 14:05:09 UTC"
    static std::string TimeText(Clock::time_point time);
};

}  // namespace engine
