/*
 * Loads scenes and templates from JSON text and checks what comes of them: fields, references and
 * event bindings on live components, or a refusal that names the file and the place of the fault.
 * Text goes in through LoadSceneText, and results are read back from the objects found in the
 * scene, from the runtime's active scene name and from the log. The journal that Recorder writes
 * to is shared by all the tests, so it is cleared before each one, and again where an earlier load
 * in the same test has written to it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/SceneLoader.h"
#include "tests/common/SceneFixture.h"
#include "tests/engine/core/TestComponents.h"

using namespace engine;
using coretest::Holder;
using coretest::Journal;
using coretest::Recorder;

namespace {

// Gives each test registered component types and an empty journal. The journal is a static of the
// whole process, so without the clearing a test would see the entries of the one before it.
class SceneFile : public testing_support::SceneFixture {
protected:
    SceneFile() {
        // Scene text names component types by string, so they must be registered before the first
        // load; a name that isn't known gets the whole file refused.
        coretest::RegisterTestTypes();
        Journal().clear();
    }
};

// One scene covers every field kind of Holder. References are given as object ids, and the last
// binding targets "Holder", the id of the very object that owns it, written after its components.
TEST_F(SceneFile, FieldsReferencesAndBindingsAreRead) {
    LoadSceneText(R"({"objects":[
      {"id":"rec","name":"Rec","tag":"Player","layer":5,"position":[1,2,3],
       "components":[{"type":"Recorder","label":"one"}],
       "children":[{"id":"hand","name":"Hand","components":[{"type":"Recorder","label":"two"}]}]},
      {"name":"Holder","components":[{"type":"Holder","count":3,"speed":2.5,"flag":false,"text":"hi",
        "offset":[1,0,0],"tint":[0.5,0.5,0.5],"fruit":"Plum","other":"rec","recorder":"hand","anchor":"hand",
        "recorders":["rec","hand"],"numbers":[1,2.5],
        "onPoke":[{"target":"rec","op":"Ping"},{"target":"hand","op":"Say","arg":"hello"},
                  {"target":"hand","op":"SetActive","arg":false}],
        "onValue":[{"target":"Holder","op":"SetSpeed","dynamic":true}]}],
       "id":"Holder"}]})");
    auto* h = FindObjectOfType<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->count, 3);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_FALSE(h->flag);
    EXPECT_EQ(h->text, "hi");
    EXPECT_EQ(h->offset, glm::vec3(1, 0, 0));
    // The text gives three numbers for a field of four; the last one is then 1, the same as in
    // Holder's default.
    EXPECT_EQ(h->tint, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(h->fruit, coretest::Fruit::Plum);
    ASSERT_TRUE(h->other);
    EXPECT_EQ(h->other->Name(), "Rec");
    EXPECT_EQ(h->other->Tag(), "Player");
    EXPECT_EQ(h->other->Layer(), 5);
    // The field wants a component while the text names an object: the id "hand" leads to the
    // Recorder on that object, whose label is "two". The anchor below finds the Transform of the
    // same object in the same way.
    EXPECT_EQ(h->recorder->label, "two");
    EXPECT_EQ(h->anchor->GetGameObject().Name(), "Hand");
    ASSERT_EQ(h->recorders.size(), 2u);
    EXPECT_EQ(h->recorders[0]->label, "one");
    EXPECT_EQ(h->numbers, (std::vector<float>{1, 2.5f}));

    // Loading has already journalled the wake-up of both recorders; dropped here so that the exact
    // comparison below sees only what the event causes.
    Journal().clear();
    h->onPoke.Invoke();
    // Bindings run in the order of the file. The third calls SetActive, which neither test
    // component registers; it switches "hand" off, and its Recorder notes OnDisable before Invoke
    // returns.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"one:Ping", "two:hello", "two:OnDisable"}));
    // A dynamic binding passes on the value of the event instead of an argument from the file, so
    // the speed goes from 2.5 to 9.
    h->onValue.Invoke(9.0f);
    EXPECT_FLOAT_EQ(h->speed, 9.0f);
}

// One refused scene: a label for failure messages, the text to load, and the part of the log that
// must tell where and why. The pointers refer to string literals, so copying a case is enough to
// keep it valid.
struct BadCase {
    const char* what;
    const char* json;
    const char* expected;  // part of the log line
};

// Takes the runtime, the log and the set-up from SceneFile and adds only the parameter.
class BadSceneFile : public SceneFile, public testing::WithParamInterface<BadCase> {};

TEST_P(BadSceneFile, IsRefusedWithTheFileAndThePath) {
    const BadCase& c = GetParam();
    // The previous scene stays active when a load is refused.
    LoadSceneText(R"({"objects":[{"name":"Before"}]})", "Good");
    // "Good" holds no Recorder, so the journal is still empty here, and any entry found at the end
    // would come from the broken file.
    LoadSceneText(c.json, "Broken");
    EXPECT_EQ(runtime->ActiveScene().name, "Good") << c.what;
    EXPECT_TRUE(log->ContainsPart("Broken.json")) << c.what;
    EXPECT_TRUE(log->ContainsPart(c.expected)) << c.what << "\n" << testing::PrintToString(log->Texts());
    // In the "wrong type" case the first object is a faultless Recorder and the fault sits in the
    // second. An empty journal shows that nothing wakes until the whole file has been accepted.
    EXPECT_TRUE(Journal().empty()) << "no component of a refused file wakes";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneFile,
    testing::Values(
        BadCase{"unknown component", R"({"objects":[{"components":[{"type":"Nope"}]}]})",
                "objects[0].components[0].type: unknown component 'Nope'"},
        BadCase{"unknown field", R"({"objects":[{"components":[{"type":"Recorder","lable":"x"}]}]})",
                "objects[0].components[0].lable: unknown field 'lable' of Recorder"},
        BadCase{"wrong type", R"({"objects":[{"components":[{"type":"Recorder"}]},{"components":[{"type":"Holder","count":"three"}]}]})",
                "objects[1].components[0].count: expected a whole number"},
        BadCase{"unknown operation",
                R"({"objects":[{"id":"a","components":[{"type":"Recorder"},{"type":"Holder","onPoke":[{"target":"a","op":"Pong"}]}]}]})",
                "objects[0].components[1].onPoke[0]: object 'a' has no operation Pong"},
        BadCase{"wrong argument",
                R"({"objects":[{"id":"a","components":[{"type":"Recorder"},{"type":"Holder","onPoke":[{"target":"a","op":"Say","arg":3}]}]}]})",
                "argument: expected a text"},
        BadCase{"missing reference", R"({"objects":[{"components":[{"type":"Holder","other":"ghost"}]}]})",
                "no object with id 'ghost'"},
        BadCase{"bad child", R"({"objects":[{"children":[{"layer":40}]}]})", "objects[0].children[0].layer"},
        BadCase{"not json", R"({"objects":[)", "not valid JSON"},
        BadCase{"syntax error", "{\"objects\": [\n  {\"name\": \"a\",, \"layer\": 1}]}",
                "Broken.json: not valid JSON: line 2, column 16: syntax error while parsing object key"},
        BadCase{"layer beyond 32 bits", R"({"objects":[{"layer":4294967304}]})",
                "objects[0].layer: 4294967304 is out of range (-2147483648..2147483647)"},
        BadCase{"negative beyond 32 bits", R"({"objects":[{"components":[{"type":"Holder","count":-2147483649}]}]})",
                "objects[0].components[0].count: -2147483649 is out of range"},
        BadCase{"double too large for an integer", R"({"objects":[{"components":[{"type":"Holder","count":1e20}]}]})",
                "objects[0].components[0].count: 1e+20 is out of range"},
        BadCase{"fraction for an integer", R"({"objects":[{"components":[{"type":"Holder","count":2.5}]}]})",
                "objects[0].components[0].count: expected a whole number, found 2.5"},
        BadCase{"float overflows", R"({"objects":[{"components":[{"type":"Holder","speed":1e300}]}]})",
                "objects[0].components[0].speed: expected a finite number, found 1e+300 (too large for a float)"},
        BadCase{"scale overflows", R"({"objects":[{"scale":[1, 1e39, 1]}]})",
                "objects[0].scale[1]: expected a finite number, found 1e+39"},
        BadCase{"list element overflows", R"({"objects":[{"components":[{"type":"Holder","numbers":[1, -1e300]}]}]})",
                "objects[0].components[0].numbers[1]: expected a finite number"},
        BadCase{"unknown enum name", R"({"objects":[{"components":[{"type":"Holder","fruit":"Banana"}]}]})",
                "objects[0].components[0].fruit: unknown value 'Banana' (one of Apple, Pear, Plum)"},
        BadCase{"enum number beyond 32 bits", R"({"objects":[{"components":[{"type":"Holder","fruit":4294967296}]}]})",
                "objects[0].components[0].fruit: 4294967296 is out of range"},
        BadCase{"binding argument beyond 32 bits",
                R"({"objects":[{"id":"a","components":[{"type":"Holder","onPoke":[{"target":"a","op":"SetCount","arg":4294967296}]}]}]})",
                "onPoke[0]: argument: 4294967296 is out of range"},
        BadCase{"binding argument overflows a float",
                R"({"objects":[{"id":"a","components":[{"type":"Holder","onPoke":[{"target":"a","op":"SetSpeed","arg":1e300}]}]}]})",
                "onPoke[0]: argument: expected a finite number"}));

// Every instance of a broken template meets the same fault: it is told once, and the file is
// refused all the same. A template file that changes is read again.
TEST_F(SceneFile, ABrokenTemplateIsReportedOnceAndAMendedOneIsReadAgain) {
    namespace fs = std::filesystem;
    // Puts a known scene in place, whose name must still be the active one after the refusal
    // below.
    LoadSceneText(R"({"objects":[]})", "Empty");
    // A template is found by its file name: "Bad" in a scene means templates/Bad.json under a
    // resource root.
    const fs::path file = Resources::Roots().front() / "templates" / "Bad.json";
    // An output stream doesn't create missing folders; this call does, and it accepts one that is
    // already there.
    fs::create_directories(file.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and the
    // loader finds a complete file.
    std::ofstream(file) << R"({"name":"Bad","components":[{"type":"Holder","count":"x"}]})";
    const char* scene = R"({"objects":[{"template":"Bad"},{"template":"Bad"},{"template":"Bad","id":"third"}]})";
    LoadSceneText(scene, "ThreeBad");
    EXPECT_EQ(runtime->ActiveScene().name, "Empty");
    // Three instances share the faulty template, yet only one refusal may be logged.
    EXPECT_EQ(log->CountPart("Refused "), 1) << testing::PrintToString(log->Texts());

    // Opening for output empties the file first, so the mended text replaces the broken one
    // entirely. The scene text stays the same, and only a fresh read of the template can make it
    // load.
    std::ofstream(file) << R"({"name":"Bad","components":[{"type":"Holder","count":5}]})";
    LoadSceneText(scene, "ThreeBad");
    EXPECT_EQ(runtime->ActiveScene().name, "ThreeBad");
    auto holders = FindObjectsOfType<Holder>();
    ASSERT_EQ(holders.size(), 3u);
    // 5 comes from the mended file; a Holder left at its default would have 7.
    for (auto* h : holders) EXPECT_EQ(h->count, 5);
}

// Both instances contain an object with the id "inner". Inside an instance the plain id means its
// own child, while from outside it is reached through the instance, as "p2/inner".
TEST_F(SceneFile, TemplatesScopeTheirIdsAndTakeOverrides) {
    namespace fs = std::filesystem;
    LoadSceneText(R"({"objects":[]})", "Empty");
    fs::path root = Resources::Roots().front();
    fs::create_directories(root / "templates");
    std::ofstream(root / "templates" / "Pair.json") << R"({"id":"top","name":"Pair","components":[{"type":"Holder","recorder":"inner"}],
        "children":[{"id":"inner","name":"Inner","components":[{"type":"Recorder","label":"t"}]}]})";
    LoadSceneText(R"({"objects":[
        {"template":"Pair","id":"p1","position":[1,0,0]},
        {"template":"Pair","id":"p2","set":{"inner":{"Recorder":{"label":"second"}},"":{"name":"Renamed"}}},
        {"name":"User","components":[{"type":"Holder","recorder":"p2/inner","other":"p1"}]}]})",
                  "WithTemplates");
    // The checks by index rely on the objects coming back in the order of the file: p1, p2, then
    // User.
    auto holders = FindObjectsOfType<Holder>();
    ASSERT_EQ(holders.size(), 3u);
    // p1 keeps the label of the template, so the override on p2 changes that instance alone.
    EXPECT_EQ(holders[0]->recorder->label, "t");
    EXPECT_EQ(holders[1]->recorder->label, "second");
    EXPECT_EQ(holders[1]->GetGameObject().Name(), "Renamed");
    EXPECT_EQ(holders[2]->recorder->label, "second");
    EXPECT_EQ(holders[2]->other->Name(), "Pair");
    EXPECT_EQ(holders[0]->GetTransform().Position(), glm::vec3(1, 0, 0));

    // An instance made from code resolves its inner references just as one made by a scene does.
    // An unknown name gives null and a log line.
    GameObject* made = Resources::Instantiate("Pair");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetComponent<Holder>()->recorder->GetGameObject().Name(), "Inner");
    EXPECT_EQ(Resources::Instantiate("Missing"), nullptr);
    EXPECT_TRUE(log->ContainsPart("no template named 'Missing'"));
}

TEST_F(SceneFile, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
    LoadSceneText(R"({"objects":[]})", "Start");
    // Loaded once so that the text is known under the name "Next"; going back to "Start"
    // afterwards makes the later switch visible.
    LoadSceneText(R"({"objects":[{"components":[{"type":"Recorder","label":"n"}]}]})", "Next");
    LoadSceneText(R"({"objects":[]})", "Start");
    // The first visit to "Next" has journalled its Recorder, which would spoil the check that
    // nothing wakes while the load is held.
    Journal().clear();
    auto op = runtime->LoadSceneAsync("Next");
    op->allowSceneActivation = false;
    Frames(5);
    // However many frames pass, a held load stays at 0.9 and the old scene stays active. Once
    // allowed, a single frame completes it.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(runtime->ActiveScene().name, "Start");
    EXPECT_TRUE(Journal().empty());
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(runtime->ActiveScene().name, "Next");
    EXPECT_EQ(Journal().front(), "n:Awake");
}

// The operation is already done when it is returned, before any frame has run, so code that waits
// for isDone gets past a scene that doesn't exist.
TEST_F(SceneFile, UnknownSceneIsReportedAndNothingHangs) {
    auto op = runtime->LoadSceneAsync("Nowhere");
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(log->ContainsPart("Scene 'Nowhere' couldn't be loaded"));
}

}  // namespace
