/*
 * Drives the GDPRScript flow from the consent update through loading and showing the form to the
 * start of the ads, with a simulated consent SDK giving the answers. A test installs that SDK
 * through UseConsent, adds a switched-off controller and then the script, and moves time forward
 * with RunConsent. What happened is read from the call records of the two simulated SDKs, from the
 * log and from the static AdController::isInitialized, which outlives the objects and so has to be
 * cleared between rounds. The last test lets the SDK answer from a thread of its own and steps the
 * frames itself.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/services/consent/SimulatedConsentSdk.h"
#include "kit/AdController.h"
#include "kit/GDPRScript.h"
#include "kit/KitServices.h"
#include "tests/kit/AdControllerFixture.h"

namespace {

using engine::consent::ConsentConfig;
using engine::consent::ConsentState;
using engine::consent::FormError;
using engine::consent::SimulatedConsentSdk;
using kit::AdController;
using kit::GDPRScript;

// The type name of the error, looked for as part of a log line, so it matches whatever code or
// message the error carries.
constexpr const char* kErrorLine = "engine.consent.FormError";

// A consent form flow against the simulated consent SDK, with a controller whose own start-up
// chain is kept still (switched off before its first frame), so that every start of the ads
// comes from the consent flow.
class GDPRScriptTest : public kittest::AdControllerFixture {
protected:
    // KitServices holds a bare pointer to consentSdk. The objects that may use it go first, then
    // the pointer, and the SDK last; this body runs before the base fixture's destructor.
    ~GDPRScriptTest() override {
        runtime.reset();
        kit::KitServices::Use({});
        consentSdk.reset();
    }
    // With these times in the EEA the update answers at 0.2 s, the form is there at 0.3 s, the
    // user decides at 1.3 s and the fresh form arrives at 1.4 s. The device hash differs from the
    // one AddScript sets, so the region given here counts.
    static ConsentConfig Quick(ConsentConfig::Region region) {
        ConsentConfig c;
        c.deviceHashedId = "PHONE0HASH";
        c.region = region;
        c.updateLatencySeconds = 0.2;
        c.formLoadLatencySeconds = 0.1;
        c.userDecisionSeconds = 1;
        return c;
    }
    // A second call destroys the earlier SDK at the assignment, before the new set is installed,
    // so callers run ClearObjects first and leave no script that could still use the old one.
    void UseConsent(const ConsentConfig& config, engine::DeliveryMode mode = engine::DeliveryMode::Synchronous) {
        consentSdk = std::make_unique<SimulatedConsentSdk>(config, mode);
        kit::KitServices::Set replaced;
        replaced.ads = sdk.get();
        replaced.consent = consentSdk.get();
        kit::KitServices::Use(replaced);
    }
    kittest::TestAdController& QuietController() {
        auto& c = AddController(true);
        c.SetEnabled(false);
        return c;
    }
    GDPRScript& AddScript() {
        auto* script = engine::GameObject::Create("GDPR")->AddComponent<GDPRScript>();
        script->testDeviceHashedId = "DEVELOPER0TEST0DEVICE";
        return *script;
    }
    // The consent SDK is pumped before the frame, so an answer that falls due in a step is there
    // for that same step's frame. The 1e-9 absorbs rounding: ten steps of 0.1 add up to slightly
    // less than 1, and without the margin an eleventh would run.
    void RunConsent(double seconds) {
        const double end = runtime->realTime + seconds - 1e-9;
        while (runtime->realTime < end) {
            consentSdk->Pump(runtime->Options().fixedStep);
            Run(runtime->Options().fixedStep);
        }
    }
    // Destroys every object of the last round and forgets that the ads were started.
    void ClearObjects() {
        // The loop walks the roots while destroying them, so it relies on Destroy leaving the list
        // alone until a later frame; the two frames below let that happen.
        for (engine::Scene* scene : runtime->LoadedScenes())
            for (auto& root : scene->roots) engine::Destroy(root.get());
        Frames(2);
        // Cleared last, so that nothing the old objects do in those two frames can leave it set
        // for the next round.
        AdController::isInitialized = false;
    }
    // Counts start at zero with each UseConsent, because it builds a new SDK; SdkCount reads the
    // ads SDK, which stays for the whole test.
    std::size_t ConsentCalls(const std::string& name) const { return consentSdk->Calls().Count(name); }

    std::unique_ptr<SimulatedConsentSdk> consentSdk;
};

TEST_F(GDPRScriptTest, TheRequestAsksForTheEeaOnTheDevelopersTestDeviceOnly) {
    // The configured region is outside the EEA, so the geography found in the request can only
    // come from the script.
    UseConsent(Quick(ConsentConfig::Region::NotEEA));
    QuietController();
    AddScript();
    RunConsent(0.5);
    ASSERT_EQ(ConsentCalls("ConsentInformation.Update"), 1u);
    const auto update = consentSdk->Calls().CallsNamed("ConsentInformation.Update").front();
    ASSERT_EQ(update.args.size(), 3u);
    EXPECT_EQ(update.args[0], "1") << "debug geography: inside the EEA";
    EXPECT_EQ(update.args[1], "DEVELOPER0TEST0DEVICE");
    EXPECT_EQ(update.args[2], "false") << "not under the age of consent";
    EXPECT_TRUE(log->Contains("cccengine.consent.ConsentDebugSettings"));
}

// Every outcome of the consent SDK's three steps, and what the flow does about it.
TEST_F(GDPRScriptTest, EachOutcomeOfUpdateLoadAndShow) {
    // setUp changes a Quick configuration for the EEA, so an empty one means the full flow: load,
    // show, accept, load again. The numbers are the calls expected over the whole round.
    struct Case {
        const char* name;
        std::function<void(ConsentConfig&)> setUp;
        std::size_t loads, shows;
        bool errorLogged, adsStarted;
        ConsentState status;
    };
    // The message is a word that the check on the log below can search for.
    const FormError failure{FormError::InternalError, "simulated"};
    // Where nothing fails and no form is dismissed, adsStarted is false: the flow makes no start
    // of its own there, and the controller's start-up chain is off.
    const Case cases[] = {
        {"no consent needed, no form", [](ConsentConfig& c) { c.region = ConsentConfig::Region::NotEEA; },
         0, 0, false, false, ConsentState::NotRequired},
        {"update fails offline", [&](ConsentConfig& c) { c.updateError = failure; }, 0, 0, true, true,
         ConsentState::Unknown},
        {"form outside the EEA: loaded, not shown",
         [](ConsentConfig& c) {
             c.region = ConsentConfig::Region::NotEEA;
             c.formAvailableOutsideEea = true;
         },
         1, 0, false, false, ConsentState::NotRequired},
        {"load fails where consent is not needed",
         [&](ConsentConfig& c) {
             c.region = ConsentConfig::Region::NotEEA;
             c.formAvailableOutsideEea = true;
             c.formLoadError = failure;
         },
         1, 0, true, true, ConsentState::NotRequired},
        {"load fails in the EEA: the gate keeps the ads back", [&](ConsentConfig& c) { c.formLoadError = failure; },
         1, 0, true, false, ConsentState::Required},
        {"consent from an earlier run: loaded, not shown",
         [](ConsentConfig& c) { c.previousStatus = ConsentState::Obtained; }, 1, 0, false, false,
         ConsentState::Obtained},
        {"required, accepted: a fresh form, then the ads", [](ConsentConfig&) {}, 2, 1, false, true,
         ConsentState::Obtained},
        {"required, declined: a choice all the same",
         [](ConsentConfig& c) { c.userChoice = ConsentConfig::Choice::Reject; }, 2, 1, false, true,
         ConsentState::Obtained},
        {"the form cannot be shown: no retry, no ads",
         [](ConsentConfig& c) { c.userChoice = ConsentConfig::Choice::Error; }, 1, 1, true, false,
         ConsentState::Required},
        {"the developers' test device is placed in the EEA",
         [](ConsentConfig& c) {
             c.region = ConsentConfig::Region::NotEEA;
             // Now equal to the hash AddScript sets, which outweighs the region above and leads to
             // the full flow.
             c.deviceHashedId = "DEVELOPER0TEST0DEVICE";
         },
         2, 1, false, true, ConsentState::Obtained},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ClearObjects();
        log->Clear();
        // The ads SDK keeps its record through all rounds, so the starts of this round are counted
        // as a difference.
        const std::size_t startsBefore = SdkCount("MobileAds.Initialize");
        ConsentConfig config = Quick(ConsentConfig::Region::EEA);
        k.setUp(config);
        UseConsent(config);
        QuietController();
        GDPRScript& script = AddScript();
        // The longest path ends at about 1.4 s; the rest of the time would reveal an unwanted
        // retry or second start.
        RunConsent(4);
        EXPECT_EQ(ConsentCalls("ConsentForm.Load"), k.loads);
        EXPECT_EQ(ConsentCalls("ConsentForm.Show"), k.shows);
        EXPECT_EQ(log->CountPart(kErrorLine), k.errorLogged ? 1 : 0);
        EXPECT_FALSE(log->Contains("simulated")) << "the error's message stays out of the log";
        EXPECT_EQ(AdController::isInitialized, k.adsStarted);
        EXPECT_EQ(SdkCount("MobileAds.Initialize") - startsBefore, k.adsStarted ? 1u : 0u);
        EXPECT_EQ(consentSdk->GetConsentStatus(), k.status);
        // A form is kept once a load has succeeded. An error with a load but no show means that
        // the load failed, so null is expected; an error with one show came from showing, and the
        // form loaded before it is still there.
        EXPECT_EQ(script.ConsentForm() != nullptr, k.loads > 0 && !(k.errorLogged && k.shows == 0));
    }
}

TEST_F(GDPRScriptTest, TheAdsStartAsSoonAsTheFormIsDismissedBeforeTheFreshFormReturns) {
    auto config = Quick(ConsentConfig::Region::EEA);
    // The slow load separates the events: first form at 1.2 s, decision at 2.2 s, fresh form at
    // 3.2 s.
    config.formLoadLatencySeconds = 1;
    UseConsent(config);
    QuietController();
    AddScript();
    RunConsent(0.2 + 1 + 0.05);  // update and the first load
    ASSERT_EQ(ConsentCalls("ConsentForm.Show"), 1u);
    EXPECT_FALSE(AdController::isInitialized);
    // Now at about 2.35 s: the second load has been asked for but its form is still 0.85 s away,
    // so the ads cannot have waited for it.
    RunConsent(1.1);  // the user decides
    EXPECT_TRUE(AdController::isInitialized);
    EXPECT_EQ(ConsentCalls("ConsentForm.Load"), 2u);
    RunConsent(2);
    EXPECT_EQ(ConsentCalls("ConsentForm.Show"), 1u) << "consent obtained: the fresh form is kept, not shown";
}

TEST_F(GDPRScriptTest, AnswersStillRunWhenTheLogoSceneIsLeftOrNoControllerExists) {
    UseConsent(Quick(ConsentConfig::Region::EEA));
    QuietController();
    GDPRScript& script = AddScript();
    // Stops between the show at 0.3 s and the decision at 1.3 s, so the script is destroyed while
    // its answer is pending.
    RunConsent(0.5);
    ASSERT_EQ(ConsentCalls("ConsentForm.Show"), 1u);
    engine::Destroy(&script.GetGameObject());  // the scene changes while the form is up
    RunConsent(2);
    EXPECT_TRUE(AdController::isInitialized) << "the dismissal still starts the ads";

    // Without a controller the calls are skipped, and nothing repeats them later.
    ClearObjects();
    auto failing = Quick(ConsentConfig::Region::EEA);
    failing.updateError = FormError{};
    UseConsent(failing);
    // No controller exists when the update fails at 0.2 s, so the start that normally follows such
    // an error has nothing to act on.
    AddScript();
    RunConsent(1);
    // The log is not cleared in this test, so a count of 1 also shows that the first round logged
    // no error.
    EXPECT_EQ(log->CountPart(kErrorLine), 1);
    QuietController();
    RunConsent(1);
    EXPECT_FALSE(AdController::isInitialized);
}

// The consent SDK on its own thread, as on a device: every answer is handled on the main thread,
// in order (ThreadSanitizer watches this test).
TEST_F(GDPRScriptTest, AnswersFromTheConsentThreadAreHandledOnTheMainThread) {
    auto config = Quick(ConsentConfig::Region::EEA);
    config.updateLatencySeconds = 0.01;
    config.formLoadLatencySeconds = 0.01;
    config.userDecisionSeconds = 0.02;
    UseConsent(config, engine::DeliveryMode::OwnThread);
    QuietController();
    GDPRScript& script = AddScript();
    // The form is looked at every frame, as the main thread's code may at any time.
    auto done = [&] {
        const bool formKept = script.ConsentForm() != nullptr;
        return formKept && AdController::isInitialized && ConsentCalls("ConsentForm.Load") == 2;
    };
    // Gives up after 3000 rounds of at least 1 ms each; a flow that never finishes then fails in
    // the checks below instead of hanging.
    for (int i = 0; i < 3000 && !done(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Only the ads SDK is pumped here, since the consent SDK delivers its answers from its own
        // thread.
        sdk->Pump(runtime->Options().fixedStep);
        runtime->Frame();
    }
    EXPECT_TRUE(AdController::isInitialized);
    EXPECT_EQ(ConsentCalls("ConsentForm.Show"), 1u);
    EXPECT_EQ(SdkCount("MobileAds.Initialize"), 1u);
    EXPECT_EQ(consentSdk->GetConsentStatus(), ConsentState::Obtained);
}

}  // namespace
