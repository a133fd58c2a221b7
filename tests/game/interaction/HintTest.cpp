#include <gtest/gtest.h>

#include <string>

#include "engine/render/Outline.h"
#include "game/CleanableObject.h"
#include "tests/game/interaction/GameFixture.h"

namespace {

using gametest::Around;
using gametest::Json;

Json Vec(glm::vec3 v) { return Json::array({v.x, v.y, v.z}); }
Json Outline() { return {{"type", "Outline"}, {"enabled", false}}; }

// The carrying level (lamp and clock to put back, one body) with two pieces of trash, two dirty
// patches that the first hit cleans, the dustbin out, and an outline on every task object.
Json HintScene() {
    Json scene = gametest::CarryScene();
    auto& objects = scene["objects"];
    objects.push_back({{"id", "Bin"}, {"name", "Bin"}, {"components", Json::array({{{"type", "Dustbin"}, {"isPickedUp", true}}})}});
    gametest::ComponentOf(gametest::Node(scene, "Systems"), "PlayerController")["myDustbin"] = "Bin";
    for (auto [name, at] : {std::pair{"Can", Around(110)}, std::pair{"Bottle", Around(150)}}) {
        objects.push_back(
            {{"id", name},
             {"name", name},
             {"position", Vec(at)},
             {"components",
              Json::array({{{"type", "BoxCollider"}, {"size", Vec({0.3f, 0.3f, 0.3f})}},
                           {{"type", "SimpleInteractableObj"},
                            {"interactEvent", Json::array({{{"target", name}, {"component", "Trash"}, {"op", "PickMe"}}})}},
                           {{"type", "Trash"}}, Outline()})}});
        gametest::ComponentOf(gametest::Node(scene, "Tasks"), "TrashTaskHandler")["trashObjects"].push_back(name);
    }
    for (auto [name, x] : {std::pair{"Stain", 10.0f}, std::pair{"Smear", 12.0f}}) {
        objects.push_back({{"id", name},
                           {"name", name},
                           {"position", Vec({x, 0, 10})},
                           {"components", Json::array({{{"type", "MeshFilter"}, {"sharedMesh", "Primitive/Plane:1x1"}},
                                                       {{"type", "CleanableObject"}, {"minimumDirt", 1.0}}, Outline()})}});
        gametest::ComponentOf(gametest::Node(scene, "Tasks"), "CleaningTaskHandler")["cleanableObjects"].push_back(name);
    }
    // The lamp and the clock carry theirs already.
    gametest::Node(scene, "Body")["components"].push_back(Outline());
    return scene;
}

struct HintCase {
    const char* kind;
    const char* finished;  // the object that the case finishes
};
void PrintTo(const HintCase& c, std::ostream* os) { *os << c.kind; }

class HintTest : public gametest::GameFixture, public ::testing::WithParamInterface<HintCase> {
protected:
    bool Lit(const std::string& name) { return Get<engine::Outline>(name)->IsHighlighted(); }
    // Finishes one object of the case's kind as a player would; the water jet's hit stands in
    // for the spray.
    void Finish(const std::string& kind) {
        if (kind == "Trash") {
            LookAt("Can");
            Tap("HandBtn");
        } else if (kind == "Cleaning") {
            Get<game::CleanableObject>("Stain")->UpdateVertexColors({10, 0, 10});
        } else if (kind == "Misplaced") {
            Pick("Lamp");
            LookAt("LampSpot");
            ASSERT_TRUE(Active("PlaceBtn"));
            Tap("PlaceBtn");
            Step(0.6);
        } else {
            Pick("Body");
            LookAt("Zone1");
            ASSERT_TRUE(Active("PlaceBtn"));
            Tap("PlaceBtn");
        }
    }
};

// The refresh after a count lights only what is left: the object just finished stays dark.
TEST_P(HintTest, TheObjectJustCountedIsNotLitByTheRefreshAfterItsCount) {
    const HintCase& c = GetParam();
    Load(HintScene());
    Frames(1);
    ASSERT_TRUE(Lit(c.finished)) << "the first hints light everything";
    Step(5.1);  // the first hints are gone
    ASSERT_FALSE(Lit(c.finished));
    Finish(c.kind);
    EXPECT_FALSE(Lit(c.finished));
    for (const char* left : {"Bottle", "Smear", "Clock"}) EXPECT_TRUE(Lit(left)) << left << " is still to do";
}

INSTANTIATE_TEST_SUITE_P(Kinds, HintTest,
                         ::testing::Values(HintCase{"Trash", "Can"}, HintCase{"Cleaning", "Stain"},
                                           HintCase{"Misplaced", "Lamp"}, HintCase{"Body", "Body"}),
                         [](const auto& info) { return std::string(info.param.kind); });

}  // namespace
