#include <gtest/gtest.h>

#include "engine/core/ObjectCopy.h"
#include "engine/core/Resources.h"
#include "tests/common/SceneFixture.h"
#include "tests/engine/core/TestComponents.h"

using namespace engine;
using coretest::Holder;
using coretest::Journal;
using coretest::Recorder;

namespace {

// A nested record with a member it does not declare between declared ones, and a reference.
struct Span {
    int from = 0;
    int hidden = 0;  // not a field: a copy's starts fresh
    int to = 0;
    Ref<GameObject> target;

    static void Reflect(TypeBuilder<Span>& t) {
        t.Field("from", &Span::from).Field("to", &Span::to).Field("target", &Span::target);
    }
};

// Fields that are only bytes, some exactly adjacent, some with an undeclared member in the gap
// between them (`tail` sits right after `head`, before the padding that `count` starts after).
class Packed : public Component {
public:
    bool head = false;
    bool tail = false;  // not a field
    int count = 0;
    int more = 0;
    float scale = 1;
    int cache = -1;  // not a field
    glm::vec3 where{0};
    Span span;
    std::string label = "fresh";

    static void Reflect(TypeBuilder<Packed>& t) {
        t.Field("head", &Packed::head)
            .Field("count", &Packed::count)
            .Field("more", &Packed::more)
            .Field("scale", &Packed::scale)
            .Field("where", &Packed::where)
            .Field("span", &Packed::span)
            .Field("label", &Packed::label);
    }
};

class ObjectCopyPlanTest : public testing_support::SceneFixture {
protected:
    ObjectCopyPlanTest() {
        coretest::RegisterTestTypes();
        Registry::Register<Packed>("Packed");
        Journal().clear();
    }
};

constexpr const char* kScene = R"({"objects":[
  {"id":"outside","name":"Outside","components":[{"type":"Recorder","label":"out"}]},
  {"id":"elsewhere","name":"Elsewhere","components":[{"type":"Recorder","label":"elsewhere"}]},
  {"id":"top","name":"Top","layer":3,"position":[1,2,3],
   "components":[{"type":"Holder","count":3,"text":"first","other":"outside","recorder":"hand",
                  "recorders":["hand","outside"],"onPoke":[{"target":"hand","op":"Say","arg":"hi"}]},
                 {"type":"Packed","head":true,"count":4,"more":5,"scale":2,"where":[1,2,3],
                  "span":{"from":6,"to":7,"target":"hand"},"label":"packed"}],
   "children":[{"id":"hand","name":"Hand","components":[{"type":"Recorder","label":"hand"}]},
               {"id":"spare","name":"Spare","active":false,"components":[{"type":"Recorder","label":"spare"}]}]}]})";

// One plan, many copies: each copy takes the original's values as they are when it is made, and
// its references inside the tree point at its own objects, never at an earlier copy's.
TEST_F(ObjectCopyPlanTest, ACopyFromAKeptPlanTakesTheOriginalsValuesOfThatMoment) {
    LoadSceneText(kScene);
    GameObject* original = Obj("Top");
    ASSERT_NE(original, nullptr);
    const ObjectCopyPlan plan(*original);
    ASSERT_TRUE(plan.Ok()) << plan.Error();
    EXPECT_EQ(&plan.Original(), original);

    GameObject* first = Resources::Instantiate(plan);
    ASSERT_NE(first, nullptr);

    auto* holder = original->GetComponent<Holder>();
    holder->count = 30;
    holder->text = "second";
    holder->other = Ref<GameObject>(Obj("Elsewhere"));
    GameObject& originalSpare = original->GetTransform().GetChild(1)->GetGameObject();
    holder->recorder = Ref<Recorder>(originalSpare.GetComponent<Recorder>());
    original->GetComponent<Packed>()->span.to = 70;
    original->GetComponent<Packed>()->span.target = Ref<GameObject>(Obj("Outside"));
    original->SetName("Renamed");
    original->SetLayer(5);
    original->GetTransform().SetLocalPosition({4, 5, 6});
    originalSpare.SetActive(true);
    original->GetTransform().GetChild(0)->GetGameObject().GetComponent<Recorder>()->SetEnabled(false);

    std::vector<GameObject*> copies;
    for (int i = 0; i < 3; ++i) copies.push_back(Resources::Instantiate(plan));

    // The first copy kept what it was made with.
    EXPECT_EQ(first->Name(), "Top");
    EXPECT_EQ(first->Layer(), 3);
    EXPECT_EQ(first->GetComponent<Holder>()->count, 3);
    EXPECT_EQ(first->GetComponent<Holder>()->text, "first");
    EXPECT_EQ(first->GetComponent<Holder>()->other.Get(), Obj("Outside"));
    EXPECT_EQ(first->GetComponent<Holder>()->recorder.Get(),
              first->GetTransform().GetChild(0)->GetGameObject().GetComponent<Recorder>());
    EXPECT_EQ(first->GetComponent<Packed>()->span.to, 7);

    for (GameObject* copy : copies) {
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy, first);
        EXPECT_EQ(copy->Name(), "Renamed");
        EXPECT_EQ(copy->Layer(), 5);
        EXPECT_EQ(copy->GetTransform().LocalPosition(), glm::vec3(4, 5, 6));
        ASSERT_EQ(copy->GetTransform().ChildCount(), 2);
        GameObject& hand = copy->GetTransform().GetChild(0)->GetGameObject();
        GameObject& spare = copy->GetTransform().GetChild(1)->GetGameObject();
        EXPECT_TRUE(spare.ActiveSelf());
        EXPECT_FALSE(hand.GetComponent<Recorder>()->IsEnabled());
        const auto* h = copy->GetComponent<Holder>();
        EXPECT_EQ(h->count, 30);
        EXPECT_EQ(h->text, "second");
        EXPECT_EQ(h->other.Get(), Obj("Elsewhere")) << "outside: the same target";
        EXPECT_EQ(h->recorder.Get(), spare.GetComponent<Recorder>()) << "inside: this copy's own";
        ASSERT_EQ(h->recorders.size(), 2u);
        EXPECT_EQ(h->recorders[0].Get(), hand.GetComponent<Recorder>());
        EXPECT_EQ(h->recorders[1].Get(), Obj("Outside")->GetComponent<Recorder>());
        const auto* p = copy->GetComponent<Packed>();
        EXPECT_EQ(p->span.from, 6);
        EXPECT_EQ(p->span.to, 70);
        EXPECT_EQ(p->span.target.Get(), Obj("Outside"));
        Journal().clear();
        copy->GetComponent<Holder>()->onPoke.Invoke();
        EXPECT_EQ(Journal(), (std::vector<std::string>{"hand:hi"}));
    }
    EXPECT_NE(copies[0]->GetComponent<Holder>()->recorder.Get(), copies[1]->GetComponent<Holder>()->recorder.Get());
}

// Fields copied as runs of bytes carry exactly the declared fields: a member that is not one,
// between or next to declared ones (also inside a nested record), starts fresh in the copy.
TEST_F(ObjectCopyPlanTest, RunsOfAdjacentFieldsLeaveUndeclaredMembersFresh) {
    LoadSceneText(kScene);
    GameObject* original = Obj("Top");
    ASSERT_NE(original, nullptr);
    auto* from = original->GetComponent<Packed>();
    from->tail = true;
    from->cache = 99;
    from->span.hidden = 42;
    GameObject& hand = original->GetTransform().GetChild(0)->GetGameObject();
    from->span.target = Ref<GameObject>(&hand);

    const ObjectCopyPlan plan(*original);
    std::string error;
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<GameObject> copy = i == 0 ? plan.Copy(error) : CopyObjectTree(*original, error);
        ASSERT_NE(copy, nullptr) << error;
        const auto* to = copy->GetComponent<Packed>();
        EXPECT_TRUE(to->head);
        EXPECT_FALSE(to->tail);
        EXPECT_EQ(to->count, 4);
        EXPECT_EQ(to->more, 5);
        EXPECT_EQ(to->scale, 2.0f);
        EXPECT_EQ(to->cache, -1);
        EXPECT_EQ(to->where, glm::vec3(1, 2, 3));
        EXPECT_EQ(to->span.from, 6);
        EXPECT_EQ(to->span.hidden, 0);
        EXPECT_EQ(to->span.to, 7);
        EXPECT_EQ(to->span.target.Get(), &copy->GetTransform().GetChild(0)->GetGameObject());
        EXPECT_EQ(to->label, "packed");
    }
}

// A tree with a component the registry cannot make gives a plan that says so once and makes no
// copy, however often it is asked.
TEST_F(ObjectCopyPlanTest, APlanOfATreeThatCannotBeCopiedRefusesEveryCopy) {
    class Unlisted : public Component {};
    LoadSceneText(R"({"objects":[]})", "Empty");
    GameObject original("Original");
    GameObject::Create("Child", &original.GetTransform())->AddComponent<Unlisted>();
    const ObjectCopyPlan plan(original);
    EXPECT_FALSE(plan.Ok());
    EXPECT_NE(plan.Error().find("of 'Child' cannot be copied"), std::string::npos) << plan.Error();
    std::string error;
    EXPECT_EQ(plan.Copy(error), nullptr);
    EXPECT_EQ(error, plan.Error());
    EXPECT_EQ(Resources::Instantiate(plan), nullptr);
    EXPECT_TRUE(log->ContainsPart("Could not copy 'Original': " + plan.Error()));
}

}  // namespace
