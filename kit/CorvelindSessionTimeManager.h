#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

namespace kit {

// How often the play-time milestones are evaluated.
enum class SessionTimeMethods {
    SecondTick = 0,  // once per real second, from a timed routine
    EveryFrame = 1,
};

// The milestone events; each value's name is the event's name.
enum class SessionThreshold {
    Session_2_Minutes = 0,
    Session_5_Minutes = 1,
    Session_10_Minutes = 2,
    Session_15_Minutes = 3,
    Session_20_Minutes = 4,
    Session_25_Minutes = 5,
    Session_30_Minutes = 6,
    Session_35_Minutes = 7,
    Session_40_Minutes = 8,
    Session_45_Minutes = 9,
    Session_50_Plus = 10,
};

// The event name of a milestone ("Session_2_Minutes").
const char* SessionThresholdName(SessionThreshold threshold);

// One milestone: the whole minute of real time it stands for and its event.
struct SessionThresholdProperity {
    int SessionThreshold = 0;  // minutes
    kit::SessionThreshold thresholdsState = kit::SessionThreshold::Session_2_Minutes;
    bool isDone = false;  // sent
};

// Reports how long the application has run: one cloud event when the real time since start-up
// reaches 2, 5, 10, ... 50 minutes, each once per process. It sends to the cloud client itself,
// whatever the analytics manager's back end. The clock is the application's, not this
// component's, so one created late catches up, one overdue milestone per evaluation.
class CorvelindSessionTimeManager : public engine::Component {
public:
    void Awake() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<CorvelindSessionTimeManager>& t) {
        t.Field("sessionTimeMethod", &CorvelindSessionTimeManager::sessionTimeMethod);
    }

private:
    void setUpThresholds();
    void BeginSession();
    engine::Routine AnalyzeSession();
    void CalculateSession();
    void SendAnalytics(const char* eventName);

    SessionTimeMethods sessionTimeMethod = SessionTimeMethods::SecondTick;  // editor
    bool startSession = false;
    float sessionTime = 0;     // whole real seconds since start-up, at the last evaluation
    float sessionMinutes = 0;  // whole minutes of sessionTime
    float sessionSeconds = 0;  // seconds past the whole minutes, 0..59
    int maxSessionThreshold = 50;  // minutes
    std::vector<SessionThresholdProperity> sessionThresholds;
    int currentThresholdIndex = 0;
};

}  // namespace kit
