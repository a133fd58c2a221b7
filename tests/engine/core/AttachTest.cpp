#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/SceneFixture.h"

using namespace engine;

namespace {

std::vector<std::string>& Said() {
    static std::vector<std::string> said;
    return said;
}

// Declares neither Start nor Update: it says the moments it does take.
class Silent : public Component {
public:
    std::string label = "silent";
    std::function<void(Silent&)> onAwake;
    void Awake() override {
        Said().push_back(label + ":Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { Said().push_back(label + ":OnEnable"); }
    void OnDisable() override { Said().push_back(label + ":OnDisable"); }
    void OnDestroy() override { Said().push_back(label + ":OnDestroy"); }
};
// The ways a type can come by a Start.
class Starting : public Component {
public:
    std::string label = "own";
    void Start() override { Said().push_back(label + ":Start"); }
};
class InheritsStart final : public Starting {};
class PrivateStart : public Component {
    void Start() override { Said().push_back("private:Start"); }
};
// Update without Start: it has to be started to be updated.
class Ticking : public Component {
public:
    std::string label = "tick";
    int updates = 0;
    void Update() override {
        ++updates;
        Said().push_back(label + ":Update");
    }
};
// Runs an action once, in its next Update.
class Driver : public Component {
public:
    std::function<void()> during;
    void Update() override {
        if (auto act = std::exchange(during, nullptr)) act();
    }
};

class Attach : public testing_support::SceneFixture {
protected:
    Attach() { Said().clear(); }
    // Runs `act` from inside an Update, as a screen that fills a list does.
    void MidFrame(std::function<void()> act) {
        driver->during = std::move(act);
        Frames(1);
    }
    Driver* driver = GameObject::Create("driver")->AddComponent<Driver>();
    Transform* list = &GameObject::Create("list")->GetTransform();
};

// One of each kind that has a Start to run, plus one that only updates.
void AddStarters(GameObject& o) {
    o.AddComponent<Silent>();
    o.AddComponent<Starting>();
    o.AddComponent<InheritsStart>()->label = "inherited";
    o.AddComponent<PrivateStart>();
    // Met only through a base pointer: the engine cannot see what it declares.
    static_cast<Starting*>(o.AddComponent(std::make_unique<InheritsStart>()))->label = "via base";
    o.AddComponent<Ticking>();
}

// The starters on an object that is not live yet, as a copied tree is.
GameObject* MakeStarters() {
    auto* o = new GameObject("starters");
    AddStarters(*o);
    return o;
}

void SetStartersEnabled(GameObject& o, bool on) {
    for (auto& c : o.Components())
        if (c.get() != &o.GetTransform()) c->SetEnabled(on);
}

const std::vector<std::string> kStarted = {"own:Start", "inherited:Start", "private:Start", "via base:Start", "tick:Update"};

std::vector<std::string> WithoutWaking(std::vector<std::string> said) {
    std::erase_if(said, [](const std::string& s) { return s.starts_with("silent:"); });
    return said;
}

// However the components reach the live hierarchy, each type with a Start runs it once, in the
// order of the components, and one that only updates updates from its first frame on.
struct JoinCase {
    const char* name;
    // Brings the starters to life under `list`, mid-frame; returns the object.
    std::function<GameObject*(Transform& list)> join;
    // Whatever must happen on a later frame for them to start (nothing: they start next frame).
    std::function<void(GameObject&)> later;
};

void PrintTo(const JoinCase& k, std::ostream* os) { *os << k.name; }

class Joining : public Attach, public testing::WithParamInterface<JoinCase> {};

TEST_P(Joining, EveryTypeWithAStartRunsItOnceAndInOrder) {
    GameObject* o = nullptr;
    MidFrame([&] { o = GetParam().join(*list); });
    ASSERT_NE(o, nullptr);
    if (GetParam().later) {
        Frames(2);
        EXPECT_EQ(WithoutWaking(Said()), std::vector<std::string>{}) << "started before it was switched on";
        GetParam().later(*o);
    }
    Frames(1);
    EXPECT_EQ(WithoutWaking(Said()), kStarted);
    Said().clear();
    Frames(1);
    EXPECT_EQ(Said(), std::vector<std::string>{"tick:Update"});
    EXPECT_EQ(o->GetComponent<Ticking>()->updates, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Joining,
    testing::Values(
        JoinCase{"TreePlacedUnderALiveParent",
                 [](Transform& list) {
                     GameObject* o = MakeStarters();
                     o->GetTransform().SetParent(&list, false);
                     return o;
                 },
                 nullptr},
        JoinCase{"AddedToALiveObject",
                 [](Transform& list) {
                     GameObject* o = GameObject::Create("starters", &list);
                     AddStarters(*o);
                     return o;
                 },
                 nullptr},
        JoinCase{"PlacedSwitchedOffThenSwitchedOn",
                 [](Transform& list) {
                     GameObject* o = MakeStarters();
                     o->SetActive(false);
                     o->GetTransform().SetParent(&list, false);
                     return o;
                 },
                 [](GameObject& o) { o.SetActive(true); }},
        JoinCase{"PlacedDisabledThenEnabled",
                 [](Transform& list) {
                     GameObject* o = MakeStarters();
                     SetStartersEnabled(*o, false);
                     o->GetTransform().SetParent(&list, false);
                     return o;
                 },
                 [](GameObject& o) { SetStartersEnabled(o, true); }},
        JoinCase{"PlacedThenDisabledUntilLater",
                 [](Transform& list) {
                     GameObject* o = MakeStarters();
                     o->GetTransform().SetParent(&list, false);
                     SetStartersEnabled(*o, false);
                     return o;
                 },
                 [](GameObject& o) { SetStartersEnabled(o, true); }},
        JoinCase{"UnderAParentSwitchedOnLater",
                 [](Transform& list) {
                     list.GetGameObject().SetActive(false);
                     GameObject* o = MakeStarters();
                     o->GetTransform().SetParent(&list, false);
                     return o;
                 },
                 [](GameObject& o) { o.GetTransform().Parent()->GetGameObject().SetActive(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A component without Start or Update on a tree placed mid-frame still takes every moment it
// declares, when it is due, and its neighbours' Starts are not disturbed.
TEST_F(Attach, AComponentWithoutStartOrUpdateTakesItsOtherMoments) {
    Silent* entry = nullptr;
    Silent* mark = nullptr;
    Starting* late = nullptr;
    MidFrame([&] {
        auto tree = std::make_unique<GameObject>("entry");
        entry = tree->AddComponent<Silent>();
        entry->label = "entry";
        auto child = std::make_unique<GameObject>("mark");
        mark = child->AddComponent<Silent>();
        mark->label = "mark";
        late = child->AddComponent<Starting>();
        late->label = "late";
        child.release()->GetTransform().SetParent(&tree->GetTransform(), false);
        tree.release()->GetTransform().SetParent(list, false);
        // Switched off in the frame it joined, before any start phase.
        mark->SetEnabled(false);
        late->SetEnabled(false);
    });
    EXPECT_EQ(Said(), (std::vector<std::string>{"entry:Awake", "entry:OnEnable", "mark:Awake", "mark:OnEnable",
                                                "mark:OnDisable"}));
    Said().clear();
    Frames(2);
    EXPECT_EQ(Said(), std::vector<std::string>{});
    mark->SetEnabled(true);
    late->SetEnabled(true);
    entry->GetGameObject().SetActive(false);
    entry->GetGameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(Said(), (std::vector<std::string>{"mark:OnEnable", "entry:OnDisable", "mark:OnDisable", "entry:OnEnable",
                                                "mark:OnEnable", "late:Start"}));
    Said().clear();
    Ref<Silent> markHandle(mark);
    Destroy(&entry->GetGameObject());
    EXPECT_EQ(Said(), std::vector<std::string>{});
    Frames(1);
    EXPECT_EQ(Said(), (std::vector<std::string>{"entry:OnDisable", "mark:OnDisable", "entry:OnDestroy", "mark:OnDestroy"}));
    EXPECT_FALSE(markHandle);
}

// A tree is registered whole before any of it wakes: a component added in an Awake joins the
// update list after every component of the tree, wherever in the tree that Awake ran.
TEST_F(Attach, ComponentsAddedInAwakeUpdateAfterTheWholeTree) {
    auto tree = std::make_unique<GameObject>("root");
    tree->AddComponent<Silent>()->onAwake = [](Silent& s) { s.GetGameObject().AddComponent<Ticking>()->label = "added"; };
    tree->AddComponent<Ticking>()->label = "root";
    auto child = std::make_unique<GameObject>("child");
    child->AddComponent<Ticking>()->label = "child";
    child.release()->GetTransform().SetParent(&tree->GetTransform(), false);
    runtime->AddRoot(std::move(tree));
    Frames(1);
    EXPECT_EQ(WithoutWaking(Said()), (std::vector<std::string>{"root:Update", "child:Update", "added:Update"}));
}

// A tree placed under a live parent is moved as a whole: every transform in it reads its new
// world placement and a new version, though its old one was worked out before it was placed.
TEST_F(Attach, ATreePlacedUnderALiveParentIsMovedThroughout) {
    list->SetPosition({10, 0, 0});
    for (bool keepWorld : {false, true}) {
        auto* root = new GameObject("root");
        auto* leaf = new GameObject("leaf");
        leaf->GetTransform().SetParent(&root->GetTransform(), false);
        leaf->GetTransform().SetLocalPosition({0, 2, 0});
        auto* below = new GameObject("below");
        below->GetTransform().SetParent(&leaf->GetTransform(), false);
        below->GetTransform().SetLocalPosition({0, 0, 3});
        EXPECT_EQ(below->GetTransform().Position(), glm::vec3(0, 2, 3));  // cached before the move
        std::uint64_t leafVersion = leaf->GetTransform().Version(), belowVersion = below->GetTransform().Version();
        root->GetTransform().SetParent(list, keepWorld);
        EXPECT_EQ(below->GetTransform().Position(), keepWorld ? glm::vec3(0, 2, 3) : glm::vec3(10, 2, 3)) << keepWorld;
        EXPECT_EQ(leaf->GetTransform().Position(), keepWorld ? glm::vec3(0, 2, 0) : glm::vec3(10, 2, 0)) << keepWorld;
        EXPECT_GT(leaf->GetTransform().Version(), leafVersion);
        EXPECT_GT(below->GetTransform().Version(), belowVersion);
    }
}

}  // namespace
