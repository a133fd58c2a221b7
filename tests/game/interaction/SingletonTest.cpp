/*
 * Checks the two singleton bases with small component types that exist just for these tests. Probe
 * belongs to its scene, so a load replaces it, while Keeper moves to the persistent scene and
 * outlives loads. The types are registered by name first, then scenes are loaded from JSON, and a
 * tag value shows which copy Instance returned.
 */
#include <gtest/gtest.h>

#include "engine/core/Reflection.h"
#include "engine/core/Runtime.h"
#include "game/Singleton.h"
#include "game/SingletonDoNotDestroy.h"
#include "tests/game/interaction/GameFixture.h"

namespace {

class Probe : public game::Singleton<Probe> {
public:
    // Set from the scene JSON and zero otherwise, so it tells a loaded component from one that
    // Instance created.
    int tag = 0;
    static void Reflect(engine::TypeBuilder<Probe>& t) { t.Field("tag", &Probe::tag); }
};

class Keeper : public game::SingletonDoNotDestroy<Keeper> {
public:
    int tag = 0;
    // Looks at the stored reference directly, because asking Instance would search for or create a
    // keeper and so change what is being checked.
    static bool Registered() { return instance.Get() != nullptr; }
    static void Reflect(engine::TypeBuilder<Keeper>& t) { t.Field("tag", &Keeper::tag); }
};

// Asks for the keeper while it is being created, before the keeper's own creation hook ran.
class EarlyAsker : public engine::Component {
public:
    static inline Keeper* seen = nullptr;
    // Starts as true so that the test stops at its assertion if Awake never runs.
    static inline bool registeredBefore = true;
    void Awake() override {
        // Must be read before the call to Instance, which may itself register the keeper.
        registeredBefore = Keeper::Registered();
        seen = Keeper::Instance();
    }
    static void Reflect(engine::TypeBuilder<EarlyAsker>&) {}
};

class SingletonTest : public gametest::GameFixture {
protected:
    // The scene JSON refers to components by these names, so they must be registered before a test
    // loads a scene.
    SingletonTest() {
        engine::Registry::Register<Probe>("Probe");
        engine::Registry::Register<Keeper>("Keeper");
        engine::Registry::Register<EarlyAsker>("EarlyAsker");
    }
    void LoadWith(const std::string& type, int tag, const std::string& sceneName) {
        std::string json = R"({"objects":[{"name":"Holder","components":[{"type":")" + type + R"(","tag":)" +
                           std::to_string(tag) + "}]}]}";
        LoadSceneText(json, sceneName);
    }
};

TEST_F(SingletonTest, InstanceInASceneWithoutOneCreatesOneObjectNamedAfterTheType) {
    LoadSceneText(R"({"objects":[]})");
    Probe* first = Probe::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetGameObject().Name(), "Probe");
    EXPECT_EQ(Probe::Instance(), first);
    EXPECT_EQ(engine::FindObjectsOfType<Probe>().size(), 1u);
}

TEST_F(SingletonTest, AfterASceneChangeInstanceIsTheNewScenesComponent) {
    LoadWith("Probe", 1, "First");
    Probe* first = Probe::Instance();
    ASSERT_EQ(first->tag, 1);
    // The reference turns false once its target is destroyed. The raw pointer gives no such sign
    // and must not be followed after the second load.
    engine::Ref<Probe> old(first);
    LoadWith("Probe", 2, "Second");
    EXPECT_FALSE(old);
    ASSERT_NE(Probe::Instance(), nullptr);
    EXPECT_EQ(Probe::Instance()->tag, 2);
    EXPECT_EQ(engine::FindObjectsOfType<Probe>().size(), 1u);
}

TEST_F(SingletonTest, ALaterCopyDestroysItsObjectAndTheFirstKeepsItsFields) {
    LoadWith("Keeper", 1, "First");
    Keeper* first = Keeper::Instance();
    LoadWith("Keeper", 2, "Second");
    // Gives the second keeper's removal a frame to take effect before the survivors are counted.
    Frames(1);
    auto all = engine::FindObjectsOfType<Keeper>();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], first);
    EXPECT_EQ(Keeper::Instance(), first);
    EXPECT_EQ(Keeper::Instance()->tag, 1);
}

TEST_F(SingletonTest, AKeeperFoundBeforeItsCreationHookStaysAndSurvivesLoads) {
    // Static members outlive a test, so a pointer from an earlier run is cleared first.
    EarlyAsker::seen = nullptr;
    LoadSceneText(R"({"objects":[{"name":"Asker","components":[{"type":"EarlyAsker"}]},
                                 {"name":"Holder","components":[{"type":"Keeper","tag":7}]}]})",
                  "First");
    ASSERT_FALSE(EarlyAsker::registeredBefore) << "the keeper woke before the asker; the case is not exercised";
    ASSERT_NE(EarlyAsker::seen, nullptr);
    // A tag of 7 proves that the scene's own keeper was found; a newly created one would have 0.
    EXPECT_EQ(EarlyAsker::seen->tag, 7);
    engine::Ref<Keeper> found(EarlyAsker::seen);
    LoadSceneText(R"({"objects":[]})", "Second");
    Frames(1);
    ASSERT_TRUE(found);
    EXPECT_EQ(Keeper::Instance(), found.Get());
    // Being found early must not make the keeper's own creation hook treat it as a duplicate or
    // skip the move to the persistent scene.
    EXPECT_EQ(found->GetGameObject().GetScene(), &runtime->PersistentScene());
}

}  // namespace
