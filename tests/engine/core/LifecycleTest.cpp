/*
 * Drives a scene through loads, frames, switching and destruction, and compares the order of the
 * moments its components ran with the expected one. Recorder components write "label:Moment"
 * entries to one shared Journal, which the fixture's constructor clears so that no test reads
 * another's entries. Tests act between calls of Frames, so an entry found before the next such
 * call came from the action itself, and one found only afterwards was held back for the frame.
 */
#include <gtest/gtest.h>

#include "tests/common/SceneFixture.h"
#include "tests/engine/core/TestComponents.h"

using namespace engine;
using coretest::Journal;
using coretest::Recorder;

namespace {

class Lifecycle : public testing_support::SceneFixture {
protected:
    Lifecycle() {
        coretest::RegisterTestTypes();
        Journal().clear();
    }
    // The label is set only after AddComponent returns, so a moment that runs during the add
    // cannot be journalled under it. Tests that check Awake and OnEnable therefore load a scene or
    // add the recorder to an inactive object instead.
    Recorder* Make(const std::string& label, Transform* parent = nullptr) {
        auto* o = GameObject::Create(label, parent);
        auto* r = o->AddComponent<Recorder>();
        r->label = label;
        return r;
    }
};

TEST_F(Lifecycle, MomentsRunInOrderAcrossASceneLoad) {
    // The label from the scene text already shows in the Awake entry, so fields must be filled in
    // before a component wakes.
    LoadSceneText(R"({"objects":[{"name":"A","components":[{"type":"Recorder","label":"a"}]}]})", "One");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    Frames(1);
    EXPECT_EQ(Journal().back(), "a:Start");
    Journal().clear();
    LoadSceneText(R"({"objects":[{"name":"B","components":[{"type":"Recorder","label":"b"}]}]})", "Two");
    // The old scene is taken down before the new one wakes.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a:OnDisable", "a:OnDestroy", "b:Awake", "b:OnEnable"}));
    EXPECT_EQ(runtime->ActiveScene().name, "Two");
}

TEST_F(Lifecycle, StartRunsOnceBeforeTheFirstUpdate) {
    Recorder* r = Make("s");
    EXPECT_EQ(r->updates, 0);
    Frames(3);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "s:Start"), 1);
    // Three frames give three updates, so the frame that runs Start also runs the first Update; a
    // start that used up a frame would leave 2.
    EXPECT_EQ(r->updates, 3);
}

TEST_F(Lifecycle, InactiveObjectWakesOnFirstActivation) {
    auto* o = GameObject::Create("idle");
    o->SetActive(false);
    // Awake waits while the object is off, which leaves time to set the label before the first
    // entry.
    auto* r = o->AddComponent<Recorder>();
    r->label = "i";
    Frames(2);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(r->updates, 0);
    o->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"i:Awake", "i:OnEnable"}));
    // The second round adds only OnDisable and OnEnable, since Awake runs once in a component's
    // life.
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"i:Awake", "i:OnEnable", "i:OnDisable", "i:OnEnable"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndEmptiesHandles) {
    Recorder* r = Make("d");
    Ref<Recorder> handle(r);
    Ref<GameObject> object(&r->GetGameObject());
    Frames(1);
    // Called between frames, so the frame whose end it waits for is the one the next Frames call
    // runs.
    Destroy(&r->GetGameObject());
    EXPECT_TRUE(handle) << "still alive until the end of the frame";
    EXPECT_FALSE(std::count(Journal().begin(), Journal().end(), "d:OnDestroy"));
    Frames(1);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(object);
    EXPECT_TRUE(handle == nullptr);
    EXPECT_EQ(Journal().back(), "d:OnDestroy");
    EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
}

TEST_F(Lifecycle, DestroyingAParentTakesItsChildren) {
    Recorder* parent = Make("p");
    Recorder* child = Make("c", &parent->GetTransform());
    Ref<Recorder> childRef(child);
    Destroy(&parent->GetGameObject());
    Frames(1);
    EXPECT_FALSE(childRef);
    EXPECT_NE(std::find(Journal().begin(), Journal().end(), "c:OnDestroy"), Journal().end());
}

TEST_F(Lifecycle, DestroyingOneComponentKeepsTheObject) {
    Recorder* r = Make("one");
    Ref<GameObject> object(&r->GetGameObject());
    Destroy(r);
    Frames(1);
    EXPECT_TRUE(object);
    EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);
}

TEST_F(Lifecycle, PersistentObjectsSurviveSceneLoads) {
    LoadSceneText(R"({"objects":[{"name":"Keep","components":[{"type":"Recorder","label":"k"}]},
                                 {"name":"Drop","components":[{"type":"Recorder","label":"x"}]}]})", "P1");
    // Handles rather than raw pointers: the second load destroys Drop, and only a handle can still
    // be asked about it.
    Ref<GameObject> keep(runtime->Find("Keep"));
    Ref<GameObject> drop(runtime->Find("Drop"));
    DontDestroyOnLoad(*keep);
    LoadSceneText(R"({"objects":[]})", "P2");
    EXPECT_TRUE(keep);
    EXPECT_FALSE(drop);
    // Being kept also moves the object out of the scene that was loaded, into the persistent one.
    EXPECT_EQ(keep->GetScene(), &runtime->PersistentScene());
    EXPECT_EQ(FindObjectOfType<Recorder>()->label, "k");
}

class Thrower : public Component {
public:
    int updates = 0;
    void Update() override {
        // Counted before the throw, so the count shows how often Update was entered.
        ++updates;
        throw std::runtime_error("boom");
    }
};

TEST_F(Lifecycle, AnExceptionInAMomentIsLoggedAndTheFrameGoesOn) {
    auto* o = GameObject::Create("Bad");
    auto* t = o->AddComponent<Thrower>();
    // Made after the thrower, so its 2 updates show that the rest of the list still runs; the
    // thrower's own 2 show that it is not dropped after its first exception.
    Recorder* after = Make("after");
    Frames(2);
    EXPECT_EQ(t->updates, 2);
    EXPECT_EQ(after->updates, 2);
    EXPECT_TRUE(log->ContainsPart("Exception in Thrower.Update on 'Bad': boom"));
}

TEST_F(Lifecycle, FindSearchesDescendantsIncludingInactiveOnRequest) {
    Recorder* root = Make("root");
    Recorder* hidden = Make("hidden", &root->GetTransform());
    hidden->GetGameObject().SetActive(false);
    // The search includes the object it starts from: root's own recorder is the 1 found here, and
    // hidden makes it 2 once inactive ones are asked for.
    auto found = root->GetGameObject().GetComponentsInChildren<Recorder>(false);
    EXPECT_EQ(found.size(), 1u);
    found = root->GetGameObject().GetComponentsInChildren<Recorder>(true);
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(FindObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(FindObjectsOfType<Recorder>(false).size(), 1u);
}

}  // namespace
