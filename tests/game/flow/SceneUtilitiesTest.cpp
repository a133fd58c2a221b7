/*
 * Loads small JSON scenes that contain one component under test, steps the runtime frame by frame
 * and reads back active flags, event counts, angles or materials. In the two event tests each
 * event is watched twice: by a marker object that the scene's own bindings switch on or off, and
 * by a counter added in code after loading. Keyboard state lives in a static input class, so it is
 * reset on both sides of a test. The derived fixtures add stepped movement and a different frame
 * length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "game/EnableDisableEvents.h"
#include "game/FloorRotate.h"
#include "game/GameTypes.h"
#include "game/LineRendererAnimation.h"
#include "game/TriggerEnterExit.h"
#include "tests/common/SceneFixture.h"

namespace {

using Json = nlohmann::ordered_json;

class SceneUtilitiesTest : public testing_support::SceneFixture {
protected:
    SceneUtilitiesTest() {
        // Scenes name their components by string, so the types have to be registered before a
        // scene is loaded.
        game::RegisterTypes();
        engine::Input::Reset();
    }
    ~SceneUtilitiesTest() override { engine::Input::Reset(); }

    // The fatal assertion returns from this helper only; the calling test body goes on to its next
    // statement.
    void Load(const Json& scene) {
        LoadSceneText(scene.dump());
        ASSERT_FALSE(log->ContainsPart("Refused")) << "the scene was refused";
    }
    // Looks at the whole parent chain, not just the object's own flag. A missing object reads as
    // inactive, so a false result doesn't prove that the name exists.
    bool Active(const std::string& name) {
        engine::GameObject* o = Obj(name);
        return o && o->ActiveInHierarchy();
    }
    // Feeds the same held keys for `frames` frames.
    void Hold(const std::set<std::string>& keys, int frames) {
        for (int i = 0; i < frames; ++i) {
            engine::InputState s;
            s.keys = keys;
            engine::Input::Feed(s);
            Frames(1);
        }
    }
};

// Starts inactive, so that finding it active later proves that an event switched it on. The id
// equals the name because bindings find it by id and the tests by name.
Json Marker(const std::string& name) { return {{"id", name}, {"name", name}, {"active", false}}; }

// One binding entry, whose boolean argument decides whether the target is switched on or off.
Json SetActive(const std::string& target, bool on) { return {{"target", target}, {"op", "SetActive"}, {"arg", on}}; }

TEST_F(SceneUtilitiesTest, EnableDisableEventsRelaysEachSwitchAndItsOperations) {
    // Both markers start inactive, so ShownOn can only be active after loading if the relay's
    // EnabledEvent ran.
    Json scene = {{"objects", Json::array({
        {{"id", "shownOn"}, {"name", "ShownOn"}, {"active", false}},
        {{"id", "shownOff"}, {"name", "ShownOff"}, {"active", false}},
        {{"name", "Relay"}, {"components", Json::array({
            {{"type", "EnableDisableEvents"},
             {"EnabledEvent", Json::array({SetActive("shownOn", true), SetActive("shownOff", false)})},
             {"DisabledEvent", Json::array({SetActive("shownOff", true), SetActive("shownOn", false)})}}})}}})}};
    Load(scene);
    EXPECT_TRUE(Active("ShownOn")) << "an object active in the file is enabled at creation";
    EXPECT_FALSE(Active("ShownOff"));

    // The counters are attached after loading and so miss the enabling at creation. Two rounds
    // bring each to 2, and the direct DISABLE and ENABLE calls below bring each to 3.
    auto* relay = Obj("Relay")->GetComponent<game::EnableDisableEvents>();
    int enabled = 0, disabled = 0;
    relay->EnabledEvent.AddListener([&] { ++enabled; });
    relay->DisabledEvent.AddListener([&] { ++disabled; });
    for (int round = 0; round < 2; ++round) {
        Obj("Relay")->SetActive(false);
        EXPECT_TRUE(Active("ShownOff"));
        EXPECT_FALSE(Active("ShownOn"));
        Obj("Relay")->SetActive(true);
        EXPECT_TRUE(Active("ShownOn"));
        EXPECT_FALSE(Active("ShownOff"));
    }
    EXPECT_EQ(enabled, 2);
    EXPECT_EQ(disabled, 2);

    // The operations raise the lists without any switch of the object.
    relay->DISABLE();
    EXPECT_TRUE(Active("ShownOff"));
    EXPECT_EQ(disabled, 3);
    relay->ENABLE();
    EXPECT_TRUE(Active("ShownOn"));
    EXPECT_EQ(enabled, 3);
    EXPECT_TRUE(Obj("Relay")->ActiveSelf());
}

// The first two tags configure the zone and visitorTag goes on the moving object; the two flags
// are the expected outcome.
struct TriggerCase {
    const char* name;
    const char* enterTag;
    const char* exitTag;
    const char* visitorTag;
    bool entered, exited;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const TriggerCase& c, std::ostream* os) { *os << c.name; }

class TriggerEnterExitTest : public SceneUtilitiesTest, public testing::WithParamInterface<TriggerCase> {
protected:
    // Moves the visitor along z to `z` in steps of 0.1, a frame each.
    void MoveTo(float z) {
        engine::Transform& t = Obj("Visitor")->GetTransform();
        float from = t.Position().z;
        // Going from 0 to 5 gives 50 steps. If the visitor is already at z, the count is 0, the
        // loop with its division is skipped and only the closing frame runs.
        int n = static_cast<int>(std::ceil(std::fabs(z - from) / 0.1f));
        for (int i = 1; i <= n; ++i) {
            // Interpolates from the fixed start instead of adding up steps, so rounding errors
            // don't build up and the last step lands on z.
            t.SetPosition({0, 0, from + (z - from) * static_cast<float>(i) / static_cast<float>(n)});
            Frames(1);
        }
        Frames(1);
    }
};

TEST_P(TriggerEnterExitTest, CountsOnlyTheTagsItIsGiven) {
    const TriggerCase& c = GetParam();
    Json scene = {{"objects", Json::array({
        Marker("EnterSeen"), Marker("ExitSeen"),
        {{"name", "Zone"}, {"position", {0, 0, 5}}, {"components", Json::array({
            {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {2, 2, 2}}},
            {{"type", "TriggerEnterExit"}, {"EnterTag", c.enterTag}, {"ExitTag", c.exitTag},
             {"TagEnterEvent", Json::array({{{"target", "EnterSeen"}, {"op", "SetActive"}, {"arg", true}}})},
             {"TagExitEvent", Json::array({{{"target", "ExitSeen"}, {"op", "SetActive"}, {"arg", true}}})}}})}},
        {{"name", "Visitor"}, {"tag", c.visitorTag}, {"components", Json::array({
            {{"type", "SphereCollider"}, {"radius", 0.5}},
            {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}}})}}})}};
    Load(scene);
    auto* relay = Obj("Zone")->GetComponent<game::TriggerEnterExit>();
    engine::GameObject* visitor = Obj("Visitor");
    int enters = 0, exits = 0;
    relay->TagEnterEvent.AddListener([&] { ++enters; });
    relay->TagExitEvent.AddListener([&] { ++exits; });

    // The zone's box spans z 4 to 6 and the visitor's radius is 0.5, so they touch from about 3.5
    // to 6.5. Position 5 is well inside and 10 well outside.
    MoveTo(5);
    EXPECT_EQ(Active("EnterSeen"), c.entered);
    EXPECT_EQ(enters, c.entered ? 1 : 0);
    EXPECT_EQ(relay->contactObject.Get(), c.entered ? visitor : nullptr);
    MoveTo(10);
    EXPECT_EQ(Active("ExitSeen"), c.exited);
    EXPECT_EQ(exits, c.exited ? 1 : 0);
    EXPECT_EQ(enters, c.entered ? 1 : 0) << "leaving raises no entry";
    // The contact is kept after leaving. With a matching exit tag alone it is null until the
    // visitor leaves, and set from then on.
    EXPECT_EQ(relay->contactObject.Get(), c.entered || c.exited ? visitor : nullptr);
}

// Covers the four combinations of entered and exited. The last argument turns each case name into
// a test name suffix, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tags, TriggerEnterExitTest,
    testing::Values(TriggerCase{"SameTagBothWays", "Player", "Player", "Player", true, true},
                    TriggerCase{"OtherTagNeither", "Player", "Player", "Car", false, false},
                    TriggerCase{"EntersButDoesNotCountLeaving", "Player", "Car", "Player", true, false},
                    TriggerCase{"LeavesButDidNotCountEntering", "Car", "Player", "Player", false, true}),
    [](const testing::TestParamInfo<TriggerCase>& info) { return std::string(info.param.name); });

TEST_F(SceneUtilitiesTest, FloorRotateTurnsWithAOrDAndAWinsOverBoth) {
    struct Case {
        std::set<std::string> keys;
        float turn;  // degrees over the frames held
    };
    const float speed = 90, frames = 30;
    // 90 degrees a second for 30 frames gives 45 degrees, so from 100 the floor ends at 55 with
    // "a" and at 145 with "d". Both stay clear of the wrap at 0.
    const float step = speed * frames / 60.0f;  // 60 frames a second
    const Case cases[] = {{{}, 0}, {{"a"}, -step}, {{"d"}, step}, {{"a", "d"}, -step}, {{"w"}, 0}};
    Load({{"objects", Json::array({{{"name", "Turntable"}, {"rotation", {0, 100, 0}},
                                    {"components", Json::array({{{"type", "FloorRotate"}, {"rotateSpeed", speed}}})}}})}});
    engine::Transform& t = Obj("Turntable")->GetTransform();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        // All cases share one object, so each has to start again from the same angle.
        t.SetEulerAngles({0, 100, 0});
        Hold(c.keys, static_cast<int>(frames));
        EXPECT_NEAR(t.EulerAngles().y, 100 + c.turn, 0.05f);
        EXPECT_NEAR(t.EulerAngles().x, 0, 0.01f);
        // A frame without keys releases the held ones before the next case.
        Hold({}, 1);
    }
}

class LineRendererAnimationTest : public SceneUtilitiesTest {
protected:
    LineRendererAnimationTest() {
        // Frames of 20 ms, so that 1/30 s falls between two of them.
        engine::RuntimeOptions options;
        options.fixedStep = 0.02;
        // The old runtime is destroyed first; assigning the new one directly would construct it
        // while the old one still existed.
        runtime.reset();
        runtime = std::make_unique<engine::Runtime>(options);
    }
    Json Line(const Json& textures) {
        return {{"objects", Json::array({{{"name", "Line"}, {"components", Json::array({
            {{"type", "LineRenderer"}, {"materials", {"Default"}}, {"positions", {{0, 0, 0}, {1, 0, 0}}}},
            {{"type", "LineRendererAnimation"}, {"textures", textures}}})}}})}};
    }
};

// A step is due after 33.3 ms. Counting from zero, 20 ms is too early and 40 ms is enough; with
// the count restarting after each step, the index moves on frames 2, 4, 6 and 8. Three textures
// therefore show 1, 2, 0, 1, while a single texture wraps to itself and shows 0 from frame 2 on.
TEST_F(LineRendererAnimationTest, AdvancesEverySecondFrameAtThirtyFpsFromTheSecondTexture) {
    struct Case {
        Json textures;
        std::vector<int> shown;  // texture index after each 20 ms frame; -1: the line's own
    };
    const Case cases[] = {
        {{"ToolHand", "ToolMop", "ToolSponge"}, {-1, 1, 1, 2, 2, 0, 0, 1}},
        {{"ToolHand"}, {-1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textures.dump());
        Load(Line(c.textures));
        auto* line = Obj("Line")->GetComponent<engine::LineRenderer>();
        auto* book = Obj("Line")->GetComponent<game::LineRendererAnimation>();
        ASSERT_EQ(book->lineRenderer.Get(), line);
        ASSERT_EQ(book->textures.size(), c.textures.size());
        ASSERT_EQ(book->animationStep, 0);
        auto own = line->SharedMaterial();
        // Starts the count at zero, so that the first step falls on the second frame whatever was
        // counted before.
        book->fpsCounter = 0;
        for (size_t frame = 0; frame < c.shown.size(); ++frame) {
            Frames(1);
            auto texture = line->SharedMaterial() ? line->SharedMaterial()->MainTexture() : nullptr;
            // Stays -1 unless the line's texture is the very same object as one in the list.
            int shown = -1;
            for (size_t i = 0; i < book->textures.size(); ++i)
                if (texture && texture == book->textures[i]) shown = static_cast<int>(i);
            EXPECT_EQ(shown, c.shown[frame]) << "after frame " << frame + 1;
            // While the line still shows its own material the expected index is -1, but the step
            // is already 0.
            EXPECT_EQ(book->animationStep, std::max(0, c.shown[frame]));
        }
        ASSERT_TRUE(own);
        // The animation writes to another material instance, so the one held since before the
        // first frame must still have no texture.
        EXPECT_NE(line->SharedMaterial(), own);
        EXPECT_EQ(own->MainTexture(), nullptr) << "the line's own copy of its material changes, not the shared one";
    }
}

TEST_F(LineRendererAnimationTest, AnEmptyListIsSaidOnceAndNothingMoves) {
    Load(Line(Json::array()));
    auto* book = Obj("Line")->GetComponent<game::LineRendererAnimation>();
    // Ten frames cover 200 ms, enough for several steps, so a count of 1 below shows that the
    // message isn't repeated with each frame or step.
    Frames(10);
    EXPECT_EQ(book->animationStep, 0);
    EXPECT_EQ(log->Count("LineRendererAnimation on 'Line': textures is empty; nothing is animated"), 1);
}

}  // namespace
