#include <gtest/gtest.h>

#include <memory>
#include <string>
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

class ActiveInHierarchy : public testing_support::SceneFixture, public testing::WithParamInterface<ActiveCase> {};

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
