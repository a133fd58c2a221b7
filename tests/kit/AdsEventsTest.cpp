/*
 * Checks which event lists an AdsEvents component raises, in what order and after how many game
 * seconds, as its object is created, switched on or off, touched by a tagged collider or
 * destroyed. Load builds a scene from JSON in which the lists are bound to NoteTaker's Note, so a
 * raised list leaves its own name in one static vector that the tests compare with the expected
 * sequence. A test calls Load first, usually runs one frame for the start-up events, and then
 * moves time on with Step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Runtime.h"
#include "kit/AdsEvents.h"
#include "kit/HideObject.h"
#include "tests/kit/KitFixture.h"

namespace {

using Json = nlohmann::ordered_json;
using Notes = std::vector<std::string>;

// Takes the notes that the helpers' bound events send it.
class NoteTaker : public engine::Component {
public:
    // Static, so the notes can be read without finding the component and outlast the scene that
    // holds it; tests share them, so they are emptied before each one.
    static inline Notes notes;
    void Note(std::string text) { notes.push_back(std::move(text)); }
    static void Reflect(engine::TypeBuilder<NoteTaker>& t) { t.Op("Note", &NoteTaker::Note); }
};

// Builds a list with a single call: Bind("StartedEvent") calls Note("StartedEvent") on the object
// whose id is "notes", which Load puts in the scene.
Json Bind(const std::string& note) {
    return Json::array({{{"target", "notes"}, {"component", "NoteTaker"}, {"op", "Note"}, {"arg", note}}});
}

class AdsEventsTest : public kittest::KitFixture {
protected:
    AdsEventsTest() {
        // Registered before any Load, because the scene text names the component by this string.
        engine::Registry::Register<NoteTaker>("NoteTaker");
        NoteTaker::notes.clear();
    }

    // An object "Helper" whose every event list notes its own name; extra members are its settings.
    void Load(const Json& settings, bool active = true, const Json& more = Json::array(),
              const Json& helperExtras = Json::array()) {
        Json events = {{"type", "AdsEvents"}};
        for (const char* e : {"CreationEvent", "StartedEvent", "EnabledEvent", "DisabledEvent", "DestroyedEvent",
                              "TagEnterEvent", "EventAfterTime", "TagExitEvent", "onAnimationEndEvent"})
            events[e] = Bind(e);
        // Written after the default bindings, so a key such as EventAfterTime replaces the note
        // with the test's own list.
        for (auto it = settings.begin(); it != settings.end(); ++it) events[it.key()] = it.value();
        Json objects = Json::array({{{"id", "notes"}, {"name", "Notes"}, {"components", Json::array({{{"type", "NoteTaker"}}})}},
                                    {{"name", "Helper"}, {"active", active}, {"components", Json::array({events})}}});
        // Index 1 is the helper because the notes object comes first; further objects are appended
        // behind both.
        for (const Json& c : helperExtras) objects[1]["components"].push_back(c);
        for (const Json& o : more) objects.push_back(o);
        LoadSceneText(Json{{"objects", objects}}.dump());
        ASSERT_FALSE(log->ContainsPart("Refused")) << "the scene was refused";
    }
    bool HelperOn() { return Obj("Helper")->ActiveSelf(); }
    static Notes Taken() { return NoteTaker::notes; }
};

TEST_F(AdsEventsTest, DefaultsRaiseTheDelayedEventFiveGameSecondsAfterTheFirstFrameAndStayOn) {
    Load(Json::object());
    Frames(1);  // the first frame
    EXPECT_EQ(Taken(), (Notes{"CreationEvent", "EnabledEvent", "StartedEvent"}));
    // Stops at 4.95, short of the default delay of 5; the next 0.1 carries the clock to 5.05.
    Step(4.95);
    EXPECT_EQ(Taken().size(), 3u);
    Step(0.1);
    EXPECT_EQ(Taken().back(), "EventAfterTime");
    Step(10);
    EXPECT_EQ(Taken().size(), 4u) << "raised once";
    EXPECT_TRUE(HelperOn());
}

// Time runs to 0.05 before the expected switch-off and then 0.1 across it: for offAt 2 the helper
// must be on at 1.95 and off at 2.05. The last 10 seconds also pass the 5-second delay, which
// shows that an event cut off at 2 is dropped and not merely late.
TEST_F(AdsEventsTest, TheSwitchOffDelayAgainstTheEventDelay) {
    struct Case {
        float timeToDisable, delayEventTime;
        Notes after;  // what follows StartedEvent
        double offAt;  // game seconds after the first frame
    };
    const Case cases[] = {
        {5, 5, {"EventAfterTime", "DisabledEvent"}, 5},  // same frame: the delayed event's timer was started first
        {2, 5, {"DisabledEvent"}, 2},                    // off first: the delayed event never comes
        {5, 2, {"EventAfterTime", "DisabledEvent"}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timeToDisable << " / " << c.delayEventTime);
        NoteTaker::notes.clear();
        Load({{"DisableOrNot", true}, {"TimeToDisable", c.timeToDisable}, {"DelayEventTime", c.delayEventTime}});
        Frames(1);
        const double start = runtime->gameTime;
        // Drops the start-up notes, so the comparison begins after StartedEvent.
        NoteTaker::notes.clear();
        Step(c.offAt - 0.05);
        EXPECT_TRUE(HelperOn());
        Step(0.1);
        EXPECT_FALSE(HelperOn());
        EXPECT_NEAR(runtime->gameTime - start, c.offAt, 0.1);
        Step(10);
        EXPECT_EQ(Taken(), c.after);
    }
}

// The helper goes off at 2, before either timer is due at 3 or 4. The 10 seconds after it is back
// on would expose a surviving or restarted timer: either as an EventAfterTime note or as a helper
// that is off again. StartedEvent is not repeated.
TEST_F(AdsEventsTest, SwitchingOffCancelsTheTimersForGoodAndEnablingAgainStartsNone) {
    Load({{"DisableOrNot", true}, {"TimeToDisable", 4}, {"DelayEventTime", 3}});
    Frames(1);
    Step(2);
    Obj("Helper")->SetActive(false);
    Step(0.5);
    Obj("Helper")->SetActive(true);
    Step(10);
    EXPECT_EQ(Taken(), (Notes{"CreationEvent", "EnabledEvent", "StartedEvent", "DisabledEvent", "EnabledEvent"}));
    EXPECT_TRUE(HelperOn());
}

TEST_F(AdsEventsTest, TheDelaysCountGameSecondsAndStandStillWhileTimeIsHeld) {
    Load({{"DelayEventTime", 2}});
    Frames(1);
    // At scale 0 the 30 seconds add no game time; at 0.5 the next 3.9 give 1.95, and 0.2 more give
    // 2.05, past the delay of 2.
    runtime->timeScale = 0;
    Step(30);
    EXPECT_EQ(Taken().size(), 3u);
    runtime->timeScale = 0.5f;
    Step(3.9);
    EXPECT_EQ(Taken().size(), 3u) << "1.95 game seconds";
    Step(0.2);
    EXPECT_EQ(Taken().back(), "EventAfterTime");
}

TEST_F(AdsEventsTest, AnObjectCreatedOffRaisesCreationOnlyWhenFirstSwitchedOn) {
    Load(Json::object(), /*active=*/false);
    Step(1);
    EXPECT_TRUE(Taken().empty());
    Obj("Helper")->SetActive(true);
    // Creation and enabling are noted inside SetActive itself, while StartedEvent waits for the
    // next frame.
    EXPECT_EQ(Taken(), (Notes{"CreationEvent", "EnabledEvent"}));
    Frames(1);
    EXPECT_EQ(Taken(), (Notes{"CreationEvent", "EnabledEvent", "StartedEvent"}));
}

TEST_F(AdsEventsTest, TheAnimationEndAndDestructionRaiseTheirLists) {
    Load(Json::object());
    Frames(1);
    NoteTaker::notes.clear();
    Obj("Helper")->GetComponent<kit::AdsEvents>()->AnimationEndEvent();
    // Destroying an active object raises DisabledEvent before DestroyedEvent; the frame that
    // follows lets the destruction take place before the notes are read.
    engine::Destroy(Obj("Helper"));
    Frames(1);
    EXPECT_EQ(Taken(), (Notes{"onAnimationEndEvent", "DisabledEvent", "DestroyedEvent"}));
}

TEST_F(AdsEventsTest, OnlyContactsWithExactlyTheTagRaiseTheTriggerLists) {
    struct Case {
        const char* visitorTag;
        bool counted;
    };
    for (const Case& c : {Case{"Player", true}, Case{"player", false}, Case{"PLAYER", false}, Case{"Untagged", false}}) {
        SCOPED_TRACE(c.visitorTag);
        NoteTaker::notes.clear();
        // The long delay keeps EventAfterTime out of the notes while the visitor moves.
        Load({{"DelayEventTime", 1000}}, true,
             Json::array({{{"name", "Visitor"}, {"tag", c.visitorTag}, {"position", {0, 0, -5}}, {"components", Json::array({
                 {{"type", "SphereCollider"}, {"radius", 0.5}},
                 {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}}})}}}),
             Json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {2, 2, 2}}}}));
        Frames(1);
        NoteTaker::notes.clear();
        engine::Transform& visitor = Obj("Visitor")->GetTransform();
        // The box reaches 1 from its centre and the sphere's radius is 0.5, so they overlap while
        // the visitor is nearer than 1.5: apart at -2, touching at -1, 0 and 1, apart again at 2.
        // One pass therefore gives one enter and one exit.
        for (float z : {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 5.0f}) {
            visitor.SetPosition({0, 0, z});
            Frames(2);
        }
        EXPECT_EQ(Taken(), (c.counted ? Notes{"TagEnterEvent", "TagExitEvent"} : Notes{}));
    }
}

TEST_F(AdsEventsTest, HideSwitchesItsOwnObjectOffFromABoundEvent) {
    // The helper's delayed list calls Hide on another object, so the hint goes off and the helper
    // stays on.
    Load({{"DelayEventTime", 1}, {"EventAfterTime", Json::array({{{"target", "hint"}, {"component", "HideObject"}, {"op", "Hide"}}})}},
         true, Json::array({{{"id", "hint"}, {"name", "Hint"}, {"components", Json::array({{{"type", "HideObject"}}})}}}));
    Frames(1);
    EXPECT_TRUE(Obj("Hint")->ActiveSelf());
    Step(1.05);
    EXPECT_FALSE(Obj("Hint")->ActiveSelf());
    EXPECT_TRUE(HelperOn());
}

}  // namespace
