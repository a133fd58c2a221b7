/*
 * Sends play-time milestones by comparing the real time since start-up with an ascending list of
 * minutes. Awake builds the list and then opens the session, after which either a one-second
 * routine or Update calls CalculateSession, depending on sessionTimeMethod. An index walks the
 * list, and the evaluation after the last milestone clears startSession, which stops both drivers.
 */
#include "kit/CorvelindSessionTimeManager.h"

#include <cmath>

#include "engine/core/Time.h"
#include "kit/CorvelindAnalysisManager.h"

namespace kit {

const char* SessionThresholdName(SessionThreshold threshold) {
    static constexpr const char* names[] = {
        "Session_2_Minutes",  "Session_5_Minutes",  "Session_10_Minutes", "Session_15_Minutes",
        "Session_20_Minutes", "Session_25_Minutes", "Session_30_Minutes", "Session_35_Minutes",
        "Session_40_Minutes", "Session_45_Minutes", "Session_50_Plus",
    };
    const auto i = static_cast<std::size_t>(threshold);
    // The table is indexed by the enum's value, so its order must match the enumerators; a value
    // outside it gets the fallback name.
    return i < std::size(names) ? names[i] : "Session_Unknown";
}

void CorvelindSessionTimeManager::Awake() {
    // The list must exist before the session opens: an evaluation that finds it empty takes it as
    // finished and ends the session.
    setUpThresholds();
    BeginSession();
}

void CorvelindSessionTimeManager::setUpThresholds() {
    sessionThresholds.clear();
    sessionThresholds.push_back({2, SessionThreshold::Session_2_Minutes});
    for (int minute = 2; minute <= maxSessionThreshold; ++minute) {
        if (minute % 5 != 0) continue;
        // Each entry takes the enumerator after the previous one: minute 5 gets 1, minute 10 gets
        // 2, and minute 50 gets 10. A maximum of 55 would need an eleventh enumerator and name, or
        // its event would be "Session_Unknown".
        const auto next = static_cast<int>(sessionThresholds.back().thresholdsState) + 1;
        sessionThresholds.push_back({minute, static_cast<SessionThreshold>(next)});
    }
}

void CorvelindSessionTimeManager::BeginSession() {
    startSession = true;
    if (sessionTimeMethod == SessionTimeMethods::SecondTick) StartCoroutine(AnalyzeSession());
}

engine::Routine CorvelindSessionTimeManager::AnalyzeSession() {
    for (;;) {
        co_await engine::WaitForSecondsRealtime{1};
        if (!startSession) co_return;
        CalculateSession();
    }
}

void CorvelindSessionTimeManager::Update() {
    if (sessionTimeMethod == SessionTimeMethods::EveryFrame && startSession) CalculateSession();
}

void CorvelindSessionTimeManager::CalculateSession() {
    sessionTime = static_cast<float>(std::floor(engine::Time::RealTime()));
    sessionMinutes = std::floor(sessionTime / 60);
    sessionSeconds = std::floor(std::fmod(sessionTime, 60.0f));
    if (currentThresholdIndex < static_cast<int>(sessionThresholds.size())) {
        SessionThresholdProperity& next = sessionThresholds[static_cast<std::size_t>(currentThresholdIndex)];
        // At 125 seconds, sessionMinutes is 2 and the first milestone is sent. A component created
        // at minute 12 sends 2, 5 and 10 in three successive evaluations, then waits for 15.
        if (sessionMinutes >= static_cast<float>(next.SessionThreshold)) {
            next.isDone = true;
            SendAnalytics(SessionThresholdName(next.thresholdsState));
            ++currentThresholdIndex;
        }
    } else {
        startSession = false;
    }
}

void CorvelindSessionTimeManager::SendAnalytics(const char* eventName) {
    // A failed send is logged by the guard and counts as sent: milestones are never retried.
    CorvelindAnalysisManager::GuardedCloud(eventName, {});
}

}  // namespace kit
