#pragma once
#include <string>

#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/SingletonDoNotDestroy.h"

namespace game {

// The full-screen loading overlay. It lives in "Splash" (build index 1), survives every later
// scene load and performs every scene change of the game: while a scene loads it covers the
// screen, blocks input and counts a fill bar and a percentage up in real time; it hides itself
// 1 s after the new scene may replace the old one. Its object carries the overlay's canvas group.
class LoadingScript : public SingletonDoNotDestroy<LoadingScript> {
public:
    engine::Ref<engine::Image> loadingFill;     // the progress bar, fill 0..1
    engine::Ref<engine::Text> loadingProgress;  // the percentage text
    float addition = 0.01f;                     // fill added per tick, above 0
    float wait = 0.01f;                         // real seconds between ticks
    static inline bool OneTimeOnly = true;      // the first-start work has not run yet in this process
    bool dontShowBigBannerFirstTime = true;     // the next load is the process's first and swaps no banner

    // Loads `scene` behind the overlay. The caller starts it on a component of its own; the
    // routine works on this overlay and ends in the frame in which it lets the new scene
    // activate, so the old scene taking the caller with it does not cut it short.
    engine::Routine AsynchronousLoad(std::string scene);
    // Hides the overlay and resets the bar and the text; reached as a delayed call.
    void Test();

    void Start() override;

    static void Reflect(engine::TypeBuilder<LoadingScript>& t) {
        t.Field("loadingFill", &LoadingScript::loadingFill)
            .Field("loadingProgress", &LoadingScript::loadingProgress)
            .Field("addition", &LoadingScript::addition)
            .Field("wait", &LoadingScript::wait)
            .Field("dontShowBigBannerFirstTime", &LoadingScript::dontShowBigBannerFirstTime)
            .Op("Test", &LoadingScript::Test);
    }

private:
    // Canvas group alpha and input blocking of the whole overlay.
    void SetShown(bool shown);
};

}  // namespace game
