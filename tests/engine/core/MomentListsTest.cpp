#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/SceneFixture.h"

using namespace engine;

namespace {

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// The ways a type can come by its per-frame moments; each says who it is when called.
class Direct : public Component {
public:
    void Update() override { Calls().push_back("direct"); }
};
class UpdatingBase : public Component {
public:
    void Update() override { Calls().push_back(label); }
    std::string label = "base";
};
class InheritsUpdate final : public UpdatingBase {};
class PrivateUpdate : public Component {
    void Update() override { Calls().push_back("private"); }
};
class Quiet : public Component {};
class Listener : public Component {
public:
    std::string label;
    void OnApplicationFocus(bool focused) override { Calls().push_back(label + (focused ? ":focus" : ":blur")); }
    void OnLowMemory() override { Calls().push_back(label + ":low"); }
};

// An interface that is not the first base: reaching it needs the pointer moved.
class Named {
public:
    virtual ~Named() = default;
    virtual std::string Who() const = 0;
};
class Badge final : public Component, public Named {
public:
    std::string Who() const override { return "badge"; }
};

class MomentLists : public testing_support::SceneFixture {
protected:
    MomentLists() { Calls().clear(); }
};

TEST_F(MomentLists, UpdateReachesEveryTypeThatDeclaresIt) {
    GameObject* o = GameObject::Create("o");
    o->AddComponent<Quiet>();
    o->AddComponent<Direct>();
    o->AddComponent<InheritsUpdate>()->label = "inherited";
    o->AddComponent<PrivateUpdate>();
    // Met only through a base pointer: the engine cannot see what it declares.
    auto* viaBase = static_cast<UpdatingBase*>(o->AddComponent(std::make_unique<UpdatingBase>()));
    viaBase->label = "via base";
    Frames(1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"direct", "inherited", "private", "via base"}));
}

TEST_F(MomentLists, UpdateKeepsJoiningOrderWhenSomeLeave) {
    std::vector<UpdatingBase*> made;
    for (const char* label : {"a", "b", "c", "d"}) {
        auto* c = GameObject::Create(label)->AddComponent<InheritsUpdate>();
        c->label = label;
        made.push_back(c);
    }
    Frames(1);
    Destroy(&made[1]->GetGameObject());
    made[2]->SetEnabled(false);
    Frames(1);  // b leaves at the end of this frame
    Calls().clear();
    GameObject::Create("e")->AddComponent<InheritsUpdate>()->label = "e";
    made[2]->SetEnabled(true);
    Frames(2);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a", "c", "d", "e", "a", "c", "d", "e"}));
}

TEST_F(MomentLists, FocusAndLowMemoryReachEnabledActiveListenersInJoiningOrder) {
    auto make = [](const std::string& label, Transform* parent = nullptr) {
        auto* l = GameObject::Create(label, parent)->AddComponent<Listener>();
        l->label = label;
        return l;
    };
    Listener* a = make("a");
    Listener* b = make("b");
    make("child", &a->GetTransform());
    make("c");
    b->SetEnabled(false);
    a->GetGameObject().SetActive(false);  // takes the child with it
    runtime->SendLowMemory();
    runtime->SendFocus(false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"c:low", "c:blur"}));
    Calls().clear();
    a->GetGameObject().SetActive(true);
    b->SetEnabled(true);
    runtime->SendFocus(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a:focus", "b:focus", "child:focus", "c:focus"}));
}

struct ActiveCase {
    const char* name;
    bool rootOn, middleOn, leafOn;
    bool leafUnderRoot;  // false: the leaf is moved to a separate active root
    bool expected;
};

class ActiveInHierarchy : public testing_support::SceneFixture, public testing::WithParamInterface<ActiveCase> {
protected:
    ActiveInHierarchy() { Calls().clear(); }  // the journal is shared by every case of the binary
};

TEST_P(ActiveInHierarchy, FollowsFlagsAndParents) {
    const ActiveCase& k = GetParam();
    GameObject* root = GameObject::Create("root");
    GameObject* middle = GameObject::Create("middle", &root->GetTransform());
    GameObject* leaf = GameObject::Create("leaf", &middle->GetTransform());
    GameObject* elsewhere = GameObject::Create("elsewhere");
    auto* update = leaf->AddComponent<Direct>();
    // Switch everything off first, then to the case's flags, so that each change is seen.
    root->SetActive(false);
    middle->SetActive(false);
    leaf->SetActive(false);
    leaf->SetActive(k.leafOn);
    middle->SetActive(k.middleOn);
    root->SetActive(k.rootOn);
    if (!k.leafUnderRoot) leaf->GetTransform().SetParent(&elsewhere->GetTransform());
    EXPECT_EQ(leaf->ActiveInHierarchy(), k.expected);
    EXPECT_EQ(update->IsActiveAndEnabled(), k.expected);
    Frames(1);
    EXPECT_EQ(Calls().size(), k.expected ? 1u : 0u);
    // Back under the switched-off root: off again whatever its own flag.
    root->SetActive(false);
    leaf->GetTransform().SetParent(&middle->GetTransform());
    EXPECT_FALSE(leaf->ActiveInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(Cases, ActiveInHierarchy,
                         testing::Values(ActiveCase{"AllOn", true, true, true, true, true},
                                         ActiveCase{"RootOff", false, true, true, true, false},
                                         ActiveCase{"MiddleOff", true, false, true, true, false},
                                         ActiveCase{"LeafOff", true, true, false, true, false},
                                         ActiveCase{"MovedOutFromUnderAnOffRoot", false, false, true, false, true},
                                         ActiveCase{"MovedButOffItself", true, true, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MomentLists, LookupsByTypeFindBasesAndInterfaces) {
    GameObject* o = GameObject::Create("o");
    auto* quiet = o->AddComponent<Quiet>();
    auto* inherited = o->AddComponent<InheritsUpdate>();
    auto* badge = o->AddComponent<Badge>();
    auto* viaBase = o->AddComponent(std::make_unique<Badge>());
    for (int round = 0; round < 2; ++round) {  // the second round answers from what the first learned
        EXPECT_EQ(o->GetComponent<Quiet>(), quiet);
        EXPECT_EQ(o->GetComponent<UpdatingBase>(), inherited);
        EXPECT_EQ(o->GetComponent<InheritsUpdate>(), inherited);
        EXPECT_EQ(o->GetComponent<Badge>(), badge);
        Named* named = o->GetComponent<Named>();
        ASSERT_EQ(named, static_cast<Named*>(badge));
        EXPECT_EQ(named->Who(), "badge");
        EXPECT_EQ(o->GetComponents<Named>().size(), 2u);
        EXPECT_EQ(o->GetComponents<Named>().back(), dynamic_cast<Named*>(viaBase));
        EXPECT_EQ(o->GetComponent<Direct>(), nullptr);
    }
}

}  // namespace

namespace {

// Mid-frame changes made from inside an Update: `actor` runs first, then `target` (later on the
// update list, on its own object under `parent`). The case's action runs in the actor's Update of
// the acting frame; Updates are tallied by label in that frame and in the one after.
std::map<std::string, int>& Tally() {
    static std::map<std::string, int> tally;
    return tally;
}

class Counting : public Component {
public:
    std::string label;
    int starts = 0, updates = 0;
    std::function<void()> during;  // run once, in the next Update
    void Start() override { ++starts; }
    void Update() override {
        ++updates;
        ++Tally()[label];
        if (auto act = std::exchange(during, nullptr)) act();
    }
};

Counting* MakeCounting(const std::string& label, Transform* parent = nullptr) {
    auto* c = GameObject::Create(label, parent)->AddComponent<Counting>();
    c->label = label;
    return c;
}

struct World {
    GameObject* parent;
    Counting* actor;
    Counting* target;
    Counting* sleeper;  // started, then its object switched off before the acting frame
    Counting* resting;  // started, then disabled before the acting frame
    GameObject* spare;  // an active object without counters, after the others
};

struct MidUpdateCase {
    const char* name;
    std::function<void(World&)> act;
    int targetThisFrame, targetNextFrame;
    int sleeperThisFrame = 0, restingThisFrame = 0;
    int addedThisFrame = 0, addedNextFrame = 0;  // a Counting labelled "added" by the action
};

void PrintTo(const MidUpdateCase& k, std::ostream* os) { *os << k.name; }

class MidUpdate : public testing_support::SceneFixture, public testing::WithParamInterface<MidUpdateCase> {};

TEST_P(MidUpdate, ChangesTakeEffectFromTheNextComponentOn) {
    const MidUpdateCase& k = GetParam();
    World w{};
    w.actor = MakeCounting("actor");
    w.parent = GameObject::Create("parent");
    w.target = MakeCounting("target", &w.parent->GetTransform());
    w.sleeper = MakeCounting("sleeper");
    w.resting = MakeCounting("resting");
    w.spare = GameObject::Create("spare");
    Frames(1);  // everyone has started and updated once
    w.sleeper->GetGameObject().SetActive(false);
    w.resting->SetEnabled(false);
    Frames(1);

    Tally().clear();
    w.actor->during = [&] { k.act(w); };
    Frames(1);
    std::map<std::string, int> acting = std::exchange(Tally(), {});
    Frames(1);
    std::map<std::string, int> next = Tally();
    EXPECT_EQ(acting["actor"], 1);
    EXPECT_EQ(acting["target"], k.targetThisFrame) << "target, acting frame";
    EXPECT_EQ(next["target"], k.targetNextFrame) << "target, next frame";
    EXPECT_EQ(acting["sleeper"], k.sleeperThisFrame) << "sleeper, acting frame";
    EXPECT_EQ(acting["resting"], k.restingThisFrame) << "resting, acting frame";
    EXPECT_EQ(acting["added"], k.addedThisFrame) << "added, acting frame";
    EXPECT_EQ(next["added"], k.addedNextFrame) << "added, next frame";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MidUpdate,
    testing::Values(
        MidUpdateCase{"Nothing", [](World&) {}, 1, 1},
        MidUpdateCase{"TargetDeactivated", [](World& w) { w.target->GetGameObject().SetActive(false); }, 0, 0},
        MidUpdateCase{"ParentDeactivated", [](World& w) { w.parent->SetActive(false); }, 0, 0},
        MidUpdateCase{"DeactivatedAndBackAgain",
                      [](World& w) {
                          w.parent->SetActive(false);
                          w.parent->SetActive(true);
                      },
                      1, 1},
        MidUpdateCase{"MovedUnderAnInactiveObject",
                      [](World& w) { w.target->GetTransform().SetParent(&w.sleeper->GetTransform()); }, 0, 0},
        MidUpdateCase{"TargetDisabled", [](World& w) { w.target->SetEnabled(false); }, 0, 0},
        // A destroyed component stops at once; the components of a destroyed object run out the frame.
        MidUpdateCase{"TargetComponentDestroyed", [](World& w) { Destroy(w.target); }, 0, 0},
        MidUpdateCase{"TargetObjectDestroyed", [](World& w) { Destroy(&w.target->GetGameObject()); }, 1, 0},
        MidUpdateCase{"ParentDestroyed", [](World& w) { Destroy(w.parent); }, 1, 0},
        // Started ones switched back on run in the same frame, when their turn comes.
        MidUpdateCase{"SleeperReactivated", [](World& w) { w.sleeper->GetGameObject().SetActive(true); }, 1, 1, 1},
        MidUpdateCase{"RestingReenabled", [](World& w) { w.resting->SetEnabled(true); }, 1, 1, 0, 1},
        // One added mid-frame starts in the next frame's start phase and updates from then on.
        MidUpdateCase{"ComponentAdded", [](World& w) { w.spare->AddComponent<Counting>()->label = "added"; }, 1, 1, 0, 0, 0,
                      1},
        // Enough of them that the update list grows while it is being walked.
        MidUpdateCase{"ObjectsAdded",
                      [](World& w) {
                          for (int i = 0; i < 100; ++i) MakeCounting(i == 0 ? "added" : "more", &w.spare->GetTransform());
                      },
                      1, 1, 0, 0, 0, 1},
        MidUpdateCase{"ActorDeactivatesItself", [](World& w) { w.actor->GetGameObject().SetActive(false); }, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Switched off after waking but before its first frame, a component waits for Start however many
// frames pass, and starts (then updates) in the first frame after it is switched back on.
struct BeforeStartCase {
    const char* name;
    std::function<void(Counting&, GameObject& parent, bool on)> set;
};

void PrintTo(const BeforeStartCase& k, std::ostream* os) { *os << k.name; }

class SwitchedOffBeforeStart : public testing_support::SceneFixture,
                               public testing::WithParamInterface<BeforeStartCase> {};

TEST_P(SwitchedOffBeforeStart, StartsOnceWhenSwitchedBackOn) {
    GameObject* parent = GameObject::Create("parent");
    Counting* c = MakeCounting("c", &parent->GetTransform());
    GetParam().set(*c, *parent, false);
    Frames(3);
    EXPECT_EQ(c->starts, 0);
    EXPECT_EQ(c->updates, 0);
    GetParam().set(*c, *parent, true);
    Frames(1);
    EXPECT_EQ(c->starts, 1);
    EXPECT_EQ(c->updates, 1);
    GetParam().set(*c, *parent, false);
    GetParam().set(*c, *parent, true);
    Frames(2);
    EXPECT_EQ(c->starts, 1);
    EXPECT_EQ(c->updates, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchedOffBeforeStart,
    testing::Values(BeforeStartCase{"Disabled", [](Counting& c, GameObject&, bool on) { c.SetEnabled(on); }},
                    BeforeStartCase{"ObjectDeactivated",
                                    [](Counting& c, GameObject&, bool on) { c.GetGameObject().SetActive(on); }},
                    BeforeStartCase{"ParentDeactivated", [](Counting&, GameObject& p, bool on) { p.SetActive(on); }},
                    BeforeStartCase{"DisabledUnderADeactivatedParent",
                                    [](Counting& c, GameObject& p, bool on) {
                                        // Switched on in the other order: the object first, the component last.
                                        if (!on) c.SetEnabled(false);
                                        p.SetActive(on);
                                        if (on) c.SetEnabled(true);
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// Many leave the list while it is long: the holes stay for a while and are closed later; every
// component left is still found by its slot afterwards (switched off, destroyed).
TEST_F(MomentLists, UpdateSlotsStayFoundAcrossClosedHoles) {
    std::vector<Counting*> made;
    for (int i = 0; i < 40; ++i) made.push_back(MakeCounting("c" + std::to_string(i)));
    Frames(1);
    std::vector<int> gone;
    auto expectUpdates = [&](int frames) {
        for (int i = 0; i < 40; ++i) {
            if (std::find(gone.begin(), gone.end(), i) != gone.end()) continue;
            EXPECT_EQ(made[static_cast<size_t>(i)]->updates, frames) << "component " << i;
            made[static_cast<size_t>(i)]->updates = 0;
        }
    };
    for (Counting* c : made) c->updates = 0;
    // One round of leavers too few to close the holes, then enough to close them; between and
    // after, components behind the holes are switched off and destroyed through their slots.
    for (int round : {0, 1}) {
        std::vector<int> leave = round == 0 ? std::vector<int>{3} : std::vector<int>{0, 7, 8, 20, 21};
        for (int i : leave) {
            Destroy(&made[static_cast<size_t>(i)]->GetGameObject());
            gone.push_back(i);
        }
        Frames(1);
        expectUpdates(1);
        int off = round == 0 ? 30 : 31, destroyed = round == 0 ? 38 : 39;
        made[static_cast<size_t>(off)]->SetEnabled(false);
        Destroy(made[static_cast<size_t>(destroyed)]);
        gone.push_back(off);
        gone.push_back(destroyed);
        Frames(2);
        expectUpdates(2);
    }
    made[30]->SetEnabled(true);
    made[31]->GetGameObject().SetActive(false);
    made[31]->SetEnabled(true);
    made[31]->GetGameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(made[30]->updates, 1);
    EXPECT_EQ(made[31]->updates, 1);
}

}  // namespace
