#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/ObjectCopy.h"
#include "engine/core/ObjectMemory.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "tests/common/SceneFixture.h"
#include "tests/engine/core/TestComponents.h"

using namespace engine;
using coretest::Holder;
using coretest::Journal;
using coretest::Recorder;

namespace {

class ObjectCopy : public testing_support::SceneFixture {
protected:
    ObjectCopy() {
        coretest::RegisterTestTypes();
        Journal().clear();
    }
};

// A tree with references and bindings inside it and one reference (and binding) to an object
// outside it, built detached as a template is.
constexpr const char* kTree = R"({"objects":[
  {"id":"outside","name":"Outside","components":[{"type":"Recorder","label":"out"}]},
  {"id":"top","name":"Top","tag":"Player","layer":4,"position":[1,2,3],"rotation":[0,90,0],"scale":[2,2,2],
   "components":[{"type":"Holder","count":3,"text":"copied","offset":[0,1,0],"fruit":"Pear","numbers":[1,2],
     "other":"outside","recorder":"hand","anchor":"hand","recorders":["hand","outside"],
     "onPoke":[{"target":"hand","op":"Say","arg":"inside"},{"target":"outside","op":"Ping"},
               {"target":"hidden","op":"SetActive","arg":true}],
     "onValue":[{"target":"top","op":"SetSpeed","dynamic":true}]},
    {"type":"Recorder","label":"off","enabled":false}],
   "children":[{"id":"hand","name":"Hand","components":[{"type":"Recorder","label":"hand"}]},
               {"id":"hidden","name":"Hidden","active":false,"components":[{"type":"Recorder","label":"hidden"}]}]}]})";

TEST_F(ObjectCopy, CopiesFieldsAndPointsInnerReferencesAndBindingsAtTheCopy) {
    LoadSceneText(kTree);
    GameObject* original = Obj("Top");
    ASSERT_NE(original, nullptr);
    auto* from = original->GetComponent<Holder>();
    from->onPoke.AddListener([] { Journal().push_back("listener"); });

    GameObject* copy = Resources::Instantiate(*original);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->Name(), "Top");
    EXPECT_EQ(copy->Tag(), "Player");
    // Objects with one tag share it; retagging one leaves the others as they were.
    copy->SetTag("Enemy");
    EXPECT_EQ(original->Tag(), "Player");
    EXPECT_TRUE(copy->CompareTag("Enemy"));
    EXPECT_FALSE(original->CompareTag("Enemy"));
    copy->SetTag(original->Tag());
    EXPECT_EQ(copy->Layer(), 4);
    EXPECT_EQ(copy->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(copy->GetTransform().LocalRotation(), original->GetTransform().LocalRotation());
    EXPECT_EQ(copy->GetTransform().LocalScale(), glm::vec3(2, 2, 2));
    ASSERT_EQ(copy->GetTransform().ChildCount(), 2);
    GameObject& hand = copy->GetTransform().GetChild(0)->GetGameObject();
    GameObject& hidden = copy->GetTransform().GetChild(1)->GetGameObject();
    EXPECT_EQ(hand.Name(), "Hand");
    EXPECT_FALSE(hidden.ActiveSelf());
    auto recorders = copy->GetComponents<Recorder>();
    ASSERT_EQ(recorders.size(), 1u);
    EXPECT_FALSE(recorders[0]->IsEnabled());
    EXPECT_EQ(recorders[0]->label, "off");

    auto* to = copy->GetComponent<Holder>();
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(to->count, 3);
    EXPECT_EQ(to->text, "copied");
    EXPECT_EQ(to->offset, glm::vec3(0, 1, 0));
    EXPECT_EQ(to->fruit, coretest::Fruit::Pear);
    EXPECT_EQ(to->numbers, (std::vector<float>{1, 2}));
    // Inside the tree: the copy's own; outside: the same target.
    EXPECT_EQ(to->recorder.Get(), hand.GetComponent<Recorder>());
    EXPECT_EQ(to->anchor.Get(), &hand.GetTransform());
    EXPECT_EQ(to->other.Get(), Obj("Outside"));
    ASSERT_EQ(to->recorders.size(), 2u);
    EXPECT_EQ(to->recorders[0].Get(), hand.GetComponent<Recorder>());
    EXPECT_EQ(to->recorders[1].Get(), Obj("Outside")->GetComponent<Recorder>());
    EXPECT_EQ(to->onPoke.ListenerCount(), 0);

    hand.GetComponent<Recorder>()->label = "copy's hand";
    Journal().clear();
    to->onPoke.Invoke();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"copy's hand:inside", "out:Ping", "hidden:Awake", "hidden:OnEnable"}))
        << "the hidden child of the copy is the one switched on";
    EXPECT_TRUE(hidden.ActiveSelf());
    EXPECT_FALSE(Obj("Top")->GetTransform().GetChild(1)->GetGameObject().ActiveSelf());
    to->onValue.Invoke(4.0f);
    EXPECT_FLOAT_EQ(to->speed, 4.0f);
    EXPECT_FLOAT_EQ(from->speed, 0.5f);

    // The original keeps its own bindings and listeners.
    Journal().clear();
    from->onPoke.Invoke();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"hand:inside", "out:Ping", "hidden:Awake", "hidden:OnEnable", "listener"}));
    EXPECT_TRUE(Obj("Top")->GetTransform().GetChild(1)->GetGameObject().ActiveSelf());
}

// A copy of a detached, built template is what a second build of that template would be, and
// wakes the same way when it is placed.
TEST_F(ObjectCopy, ACopyOfABuiltTemplateWakesAsAnInstanceOfIt) {
    namespace fs = std::filesystem;
    LoadSceneText(R"({"objects":[]})", "Empty");
    fs::path root = Resources::Roots().front();
    fs::create_directories(root / "templates");
    std::ofstream(root / "templates" / "Pair.json") << R"({"id":"top","name":"Pair","components":[
        {"type":"Holder","recorder":"inner"},{"type":"Recorder","label":"top"}],
        "children":[{"id":"inner","name":"Inner","components":[{"type":"Recorder","label":"inner"}]}]})";
    std::string error;
    std::unique_ptr<GameObject> prototype = SceneLoader::BuildTemplate("Pair", error);
    ASSERT_NE(prototype, nullptr) << error;
    Journal().clear();
    GameObject* built = Resources::Instantiate("Pair");
    ASSERT_NE(built, nullptr);
    const std::vector<std::string> builtJournal = Journal();
    Journal().clear();
    GameObject* copied = Resources::Instantiate(*prototype);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(Journal(), builtJournal);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"top:Awake", "top:OnEnable", "inner:Awake", "inner:OnEnable"}));
    EXPECT_EQ(copied->GetComponent<Holder>()->recorder->label, "inner");
    EXPECT_EQ(&copied->GetComponent<Holder>()->recorder->GetGameObject(), &copied->GetTransform().GetChild(0)->GetGameObject());
    Frames(1);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "inner:Start"), 2);
}

// Copies are carved from shared blocks: a block goes back once nothing carved from it is left,
// neither an object nor a handle's hold on one, and later copies use it again.
TEST_F(ObjectCopy, ABlockOfCopiesGoesBackOnceItsObjectsAndTheirHandlesAreGone) {
    {
        ObjectMemory::CarveScope probe;
        if (!ObjectMemory::Carving()) GTEST_SKIP() << "nothing is carved under AddressSanitizer";
    }
    LoadSceneText(R"({"objects":[]})", "Empty");
    GameObject original("Entry");
    original.AddComponent<Recorder>();
    GameObject::Create("Part", &original.GetTransform())->AddComponent<Recorder>();
    std::vector<GameObject*> copies;
    const long start = ObjectMemory::BlocksInUse();
    // Up to the copy that opens a fresh block; it and the next ones are alone in their blocks.
    while (ObjectMemory::BlocksInUse() == start) copies.push_back(Resources::Instantiate(original));
    Ref<Recorder> handle(copies.back()->GetComponent<Recorder>());
    for (int i = 0; i < 5000; ++i) copies.push_back(Resources::Instantiate(original));
    EXPECT_GE(ObjectMemory::BlocksInUse(), start + 2);
    for (GameObject* copy : copies) Destroy(copy);
    Frames(1);
    EXPECT_FALSE(handle);
    const long held = ObjectMemory::BlocksInUse();
    const long kept = ObjectMemory::BlocksKept();
    handle.Reset();
    EXPECT_EQ(ObjectMemory::BlocksInUse(), held - 1) << "the handle kept its block";
    EXPECT_EQ(ObjectMemory::BlocksKept(), kept + 1);
    // The next copies take a kept block before they ask the system for memory.
    const long before = ObjectMemory::BlocksKept();
    std::vector<GameObject*> again;
    const long inUse = ObjectMemory::BlocksInUse();
    while (ObjectMemory::BlocksInUse() == inUse) again.push_back(Resources::Instantiate(original));
    EXPECT_EQ(ObjectMemory::BlocksKept(), before - 1);
}

// A component the registry cannot make is no copy at all.
TEST_F(ObjectCopy, AnUnregisteredComponentRefusesTheCopy) {
    class Unlisted : public Component {};
    GameObject original("Original");
    original.AddComponent<Unlisted>();
    std::string error;
    EXPECT_EQ(CopyObjectTree(original, error), nullptr);
    EXPECT_NE(error.find("cannot be copied"), std::string::npos) << error;
    LoadSceneText(R"({"objects":[]})", "Empty");
    EXPECT_EQ(Resources::Instantiate(original), nullptr);
    EXPECT_TRUE(log->ContainsPart("Could not copy 'Original'"));
}

}  // namespace
