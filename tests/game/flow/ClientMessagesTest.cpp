/*
 * Runs the mail screen through its start, the choice of a job, the OK button and the storing of
 * the list. Start builds a scene from the messages given, the handler takes the stored list in
 * place of the scene's if there is one, and makes a button per message with the open jobs first.
 * Choosing a button fills the detail view and ties OK to that button's level. The settings outlive
 * a scene load, so a test that calls Start more than once has to clear them itself where they
 * matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/storage/Settings.h"
#include "engine/storage/StoredList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiQuery.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/ClientMessagesHandler.h"
#include "game/CrimeMailBtn.h"
#include "game/TaskSystemHandler.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

using flowtest::Json;

// Part of the log text that reports a stored list which cannot be used. Tests look for its absence
// to show that a start went without that report.
constexpr const char* kWarning = "stored setting";

// Builds a message in the JSON form that scenes use. An empty body becomes "message of " and the
// name, so the detail view can be traced back to its client, and blood and size default to 0, the
// first marker of each row.
Json Message(const std::string& name, bool completed, const std::string& body = "", int blood = 0, int size = 0) {
    return {{"clientName", name},       {"clientMajboori", "plight of " + name},
            {"clientMessage", body.empty() ? "message of " + name : body},
            {"bodyCount", 2},           {"bloodLevel", blood},
            {"missionPayment", 450},    {"locationSize", size},
            {"isCompleted", completed}};
}

// The mail screen from its templates, with these messages and one switched-off level object
// ("Level0", "Level1", ...) per index.
class ClientMessagesTest : public flowtest::FlowFixture {
protected:
    // Writes a scene around the MailScreen template and loads it. The number of level objects is
    // separate from the number of messages, so a test can leave a message without a level. It may
    // be called again in the same test, and the new scene then takes the place of the old one.
    void Start(const Json& messages, int levels, const std::string& buttonTemplate = "CrimeMailBtn") {
        Step(2.0);  // click sounds of an earlier start are over
        Json levelIds = Json::array();
        Json objects = Json::array({{{"template", "SoundManager"}}});
        for (int i = 0; i < levels; ++i) {
            const std::string name = "Level" + std::to_string(i);
            // The handler's levels refer to the objects by id, in the order of the index, so
            // message 2 belongs to "Level2".
            levelIds.push_back(name);
            objects.push_back({{"id", name}, {"name", name}, {"active", false}});
        }
        // The empty path in "set" addresses the root of the template, which is where Handler()
        // looks for the component as well.
        objects.push_back({{"template", "MailScreen"},
                           {"id", "mail"},
                           {"set", {{"", {{"ClientMessagesHandler", {{"clientMessages", messages},
                                                                     {"levels", levelIds},
                                                                     {"crimeMailBtnTemplate", buttonTemplate}}}}}}}});
        LoadSceneText(Json{{"objects", objects}}.dump());
        // The lambda gathers the log only when the handler is missing. As the assertion is fatal
        // only to Start, the calling test would go on after it.
        ASSERT_NE(Handler(), nullptr) << "scene refused:\n" << [&] {
            std::string all;
            for (auto& t : log->Texts()) all += t + "\n";
            return all;
        }();
        Frames(2);
    }
    game::ClientMessagesHandler* Handler() { return Get<game::ClientMessagesHandler>("MailScreen"); }
    // Walks the children of the list object in their order, so the result is the order on the
    // screen. Children without a CrimeMailBtn are skipped.
    std::vector<game::CrimeMailBtn*> Buttons() {
        std::vector<game::CrimeMailBtn*> out;
        for (engine::Transform* child : Obj("MailList")->GetTransform().Children())
            if (auto* b = child->GetGameObject().GetComponent<game::CrimeMailBtn>()) out.push_back(b);
        return out;
    }
    // Turns each button into its name and state, as in "Ada Byrne open", so order and completion
    // are compared in one go.
    std::vector<std::string> Shown(const std::vector<game::CrimeMailBtn*>& buttons) {
        std::vector<std::string> out;
        for (auto* b : buttons) out.push_back(b->clientNameTxt->text + (b->complete->ActiveSelf() ? " done" : " open"));
        return out;
    }
    std::string Detail() { return Get<engine::Text>("MessageText")->text; }
    // Gives the names of the markers that are on, blood before size. A bloodLevel of 2 with a
    // locationSize of 1 gives BloodLarge and SizeNormal.
    std::vector<std::string> Markers() {
        std::vector<std::string> on;
        for (const char* n : {"BloodSmall", "BloodNormal", "BloodLarge", "SizeSmall", "SizeNormal", "SizeLarge"})
            if (Obj(n)->ActiveSelf()) on.push_back(n);
        return on;
    }
    // Taps the button where it stands on the screen, so the tap goes through the same input path
    // as a person's.
    void TapButton(game::CrimeMailBtn* b) { TapAt(engine::UiQuery::ScreenCenter(b->GetGameObject())); }
};

TEST(CrimeMailBtnInitials, TakeTheFirstCharacterOfEveryBlankSeparatedWordUpperCased) {
    struct Case {
        const char* input;
        const char* initials;
    } const cases[] = {
        {"ada  mae   byrne", "AMB"},  // runs of blanks add nothing
        {" Ada Byrne ", "AB"},        // nor do leading and trailing ones
        {"", ""},
        {"   ", ""},
        {"x", "X"},
        {"rufus K delaney", "RKD"},
        {"Ada\tByrne", "A"},        // only the blank separates words
        {"émile zola", "ÉZ"},       // a character is a whole UTF-8 sequence
        {"4 non blondes", "4NB"},
    };
    for (const Case& c : cases) EXPECT_EQ(game::CrimeMailBtn::GetFirstLetterOfEachWord(c.input), c.initials) << c.input;
}

// A button's id is the place of its message in the list, not its place on the screen. In the mixed
// case Ada is 0, Bo 1 and Cy 2; Bo is completed and moves behind the others, so the ids read 0, 2,
// 1. Within the open and the completed jobs the list order stays.
TEST_F(ClientMessagesTest, OpenJobsComeFirstAndTheFirstButtonIsShownWithItsClick) {
    struct Case {
        const char* what;
        Json messages;
        std::vector<std::string> shown;  // buttons in list order
        std::vector<int> ids;
        std::string detail;  // the message in the detail view at start
    };
    const Case cases[] = {
        {"mixed",
         Json::array({Message("Ada Byrne", false), Message("Bo Lund", true), Message("Cy Moss", false)}),
         {"Ada Byrne open", "Cy Moss open", "Bo Lund done"},
         {0, 2, 1},
         "message of Ada Byrne"},
        {"all completed",
         Json::array({Message("Ada Byrne", true), Message("Bo Lund", true)}),
         {"Ada Byrne done", "Bo Lund done"},
         {0, 1},
         "message of Ada Byrne"},
        {"completed one first",
         Json::array({Message("Ada Byrne", true), Message("Bo Lund", false)}),
         {"Bo Lund open", "Ada Byrne done"},
         {1, 0},
         "message of Bo Lund"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.messages, static_cast<int>(c.messages.size()));
        auto buttons = Buttons();
        ASSERT_EQ(buttons.size(), c.shown.size());
        EXPECT_EQ(Shown(buttons), c.shown);
        std::vector<int> ids;
        for (auto* b : buttons) ids.push_back(b->id);
        EXPECT_EQ(ids, c.ids);
        // Works out the initials from the expected text: its first character and the one after its
        // first blank, so "Ada Byrne open" gives "AB". This holds because the names here are two
        // plain ASCII words.
        EXPECT_EQ(buttons[0]->clientNameSmallTxt->text, std::string(1, c.shown[0][0]) + c.shown[0][c.shown[0].find(' ') + 1]);
        EXPECT_EQ(buttons[0]->clientMajbooriTxt->text, "plight of " + buttons[0]->clientNameTxt->text);
        EXPECT_EQ(Detail(), c.detail);
        EXPECT_EQ(Get<engine::Text>("BodyCount")->text, "2 x");
        EXPECT_EQ(Get<engine::Text>("MissionPayment")->text, "450$");
        // The count is that of this start alone, because Start first lets two seconds pass for the
        // sounds of the case before.
        EXPECT_EQ(CountNamed("ButtonClick"), 1) << "the first button's click sound plays at start";
        EXPECT_FALSE(log->ContainsPart(kWarning));
    }
}

TEST_F(ClientMessagesTest, ChoosingAMessageAndPressingOkSwitchesItsLevelOnAndHidesTheScreen) {
    Start(Json::array({Message("Ada Byrne", false, "", 2, 1), Message("Bo Lund", false, "", 0, 2),
                       Message("Cy Moss", false)}),
          3);
    auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(Markers(), (std::vector<std::string>{"BloodLarge", "SizeNormal"}));
    TapButton(buttons[1]);
    EXPECT_EQ(Detail(), "message of Bo Lund");
    EXPECT_EQ(Markers(), (std::vector<std::string>{"BloodSmall", "SizeLarge"}));
    // Two choices have been made by now, the one at start and the tap. A listener left from the
    // first would switch on Level0 as well when OK is pressed.
    EXPECT_EQ(Get<engine::Button>("OKButton")->onClick.ListenerCount(), 1) << "each choice replaces OK's listener";
    Tap("OKButton");
    EXPECT_FALSE(Active("MailScreen"));
    // All three levels are checked, so opening the right one along with another also fails.
    EXPECT_EQ((std::vector<bool>{Obj("Level0")->ActiveSelf(), Obj("Level1")->ActiveSelf(), Obj("Level2")->ActiveSelf()}),
              (std::vector<bool>{false, true, false}));
}

// The id is looked up by client name and the first match wins. The messages at 0 and 2 share a
// name, so both get id 0, while "ada byrne" at 1 matches only itself. The message text does not
// take this way and stays the button's own.
TEST_F(ClientMessagesTest, TwoMessagesOfOneClientBothOpenTheFirstOnesLevel) {
    Start(Json::array({Message("Ada Byrne", false, "first"), Message("ada byrne", false), Message("Ada Byrne", false, "second")}), 3);
    auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[1]->id, 1) << "names compare case-sensitively";
    EXPECT_EQ(buttons[2]->id, 0);
    TapButton(buttons[2]);
    EXPECT_EQ(Detail(), "second") << "the detail view shows the button's own message";
    Tap("OKButton");
    EXPECT_TRUE(Obj("Level0")->ActiveSelf());
    EXPECT_FALSE(Obj("Level2")->ActiveSelf());
}

TEST_F(ClientMessagesTest, SizesWithoutAMarkerShowNoneAndALevelIndexWithoutAnObjectKeepsTheScreen) {
    // Three markers take the indices 0 to 2, so 3 is one past the end and -1 lies before the
    // start. There is one level object, which leaves Bo's index 1 without a level.
    Start(Json::array({Message("Ada Byrne", false, "", 3, -1), Message("Bo Lund", false)}), 1);
    EXPECT_TRUE(Markers().empty());
    EXPECT_TRUE(log->ContainsPart("bloodLevel 3 has no marker (3 markers); none is shown"));
    EXPECT_TRUE(log->ContainsPart("locationSize -1 has no marker (3 markers); none is shown"));
    TapButton(Buttons()[1]);
    // The second message has 0 for both values, so the markers come back after a choice that
    // showed none.
    EXPECT_EQ(Markers(), (std::vector<std::string>{"BloodSmall", "SizeSmall"}));
    Tap("OKButton");
    EXPECT_TRUE(Active("MailScreen"));
    EXPECT_TRUE(log->ContainsPart("no level object 1 (1 levels); the mail screen stays"));
}

TEST_F(ClientMessagesTest, TheStoredListWinsOverTheScenesAndACompletedJobKeepsItsStoredPosition) {
    std::vector<game::ClientMessage> stored(3);
    stored[0].clientName = "Ann Cole";
    stored[1].clientName = "Ben Dahl";
    stored[1].isCompleted = true;
    stored[2].clientName = "Cat Eve";
    // The list has to be stored before Start, because the handler looks for it while the screen
    // starts.
    engine::StoredList::Save("ClientMessages", stored);

    Start(Json::array({Message("Scene Only", false)}), 3);
    EXPECT_EQ(Shown(Buttons()), (std::vector<std::string>{"Ann Cole open", "Cat Eve open", "Ben Dahl done"}));
    // The second button is Cat Eve, whose place in the stored list is 2, as Ben Dahl was moved
    // behind her on the screen only. OK therefore opens Level2.
    TapButton(Buttons()[1]);
    Tap("OKButton");
    ASSERT_TRUE(Obj("Level2")->ActiveSelf());

    // The level's task system, with nothing left to do, marks its message and stores the list.
    engine::GameObject* tasks = engine::GameObject::Create("Tasks");
    auto* system = tasks->AddComponent<game::TaskSystemHandler>();
    // The level number is the index in the stored order, so 2 marks Cat Eve and not the third
    // button, Ben Dahl.
    system->mLevel = 2;
    system->clientMessagesHandler = Handler();
    // The four task handlers are new and were given no tasks, which is why the check below finds
    // the level finished.
    system->cleaningTaskHandler = tasks->AddComponent<game::CleaningTaskHandler>();
    system->pickableTaskHandler = tasks->AddComponent<game::PickableTaskHandler>();
    system->deadbodyTaskHandler = tasks->AddComponent<game::DeadbodyTaskHandler>();
    system->trashTaskHandler = tasks->AddComponent<game::TrashTaskHandler>();
    ASSERT_TRUE(system->CheckIfAllTasksAreDone());
    // Compares the whole stored text, so field order and spacing are part of the check. Ben Dahl
    // is still second although his button stood last, and only Cat Eve's isCompleted has changed.
    EXPECT_EQ(engine::Settings::GetString("ClientMessages"),
              R"({"list":[)"
              R"({"clientName":"Ann Cole","clientMajboori":"","clientMessage":"","bodyCount":0,"bloodLevel":0,"missionPayment":0,"locationSize":0,"isCompleted":false},)"
              R"({"clientName":"Ben Dahl","clientMajboori":"","clientMessage":"","bodyCount":0,"bloodLevel":0,"missionPayment":0,"locationSize":0,"isCompleted":true},)"
              R"({"clientName":"Cat Eve","clientMajboori":"","clientMessage":"","bodyCount":0,"bloodLevel":0,"missionPayment":0,"locationSize":0,"isCompleted":true}]})");
}

TEST_F(ClientMessagesTest, PlayingWithoutCompletingALevelLeavesTheStoreUntouched) {
    // A stored list in a form the program never writes shows whether start rewrote it.
    const std::string stored = "{ \"list\" : [ {\"clientName\": \"Ann Cole\"} ] }";
    for (bool withKey : {false, true}) {
        SCOPED_TRACE(withKey ? "stored list" : "no stored key");
        // Without this the list of the first round or of an earlier start could decide what the
        // next one finds.
        engine::Settings::DeleteAll();
        if (withKey) engine::Settings::SetString("ClientMessages", stored);
        Start(Json::array({Message("Ada Byrne", false)}), 1);
        Tap("OKButton");
        ASSERT_TRUE(Obj("Level0")->ActiveSelf());
        // Loading the scene again takes the played one down, so a save made while it closes would
        // show as well.
        runtime->LoadScene(runtime->BuildIndexOf("Test"));
        Frames(2);
        // Covers both rounds: no key may appear where there was none, and a stored one may not
        // vanish.
        EXPECT_EQ(engine::Settings::HasKey("ClientMessages"), withKey);
        if (withKey) {
            EXPECT_EQ(engine::Settings::GetString("ClientMessages"), stored);
        }
    }
}

// A stored text that is no list of messages is kept aside under a key of its own and the scene's
// list stands, so the game stays playable on the profile; the next start finds no stored list.
TEST_F(ClientMessagesTest, ABadStoredTextIsKeptAsideAndTheScenesListStands) {
    struct Bad {
        std::string text;
        const char* why;  // part of the warning
    };
    // The texts fail in parsing, in the shape around the list, or in a single field. The number
    // 4294967296 is 2 to the power of 32, too large for a 32-bit whole number, and the 70 nested
    // brackets go past the limit of 64 levels that the warning names.
    const Bad bad[] = {
        {"not json", "'ClientMessages' is not valid JSON: line 1, column 2"},
        {"", "is not valid JSON"},
        {"[1,2]", "does not hold a list"},
        {"{}", "does not hold a list"},
        {R"({"items":[]})", "does not hold a list"},
        {R"({"list":5})", "list: expected a list"},
        {R"({"list":null})", "list: expected a list"},
        {R"({"list":[7]})", "list[0]: expected an object"},
        {R"({"list":[{"bodyCount":"two"}]})", "list[0].bodyCount: expected a whole number"},
        {R"({"list":[{"bodyCount":4294967296}]})", "list[0].bodyCount: 4294967296 is out of range"},
        {R"({"list":[{"missionPayment":1e20}]})", "list[0].missionPayment: 1e+20 is out of range"},
        {R"({"list":[{"isCompleted":1}]})", "list[0].isCompleted: expected true or false"},
        {R"({"list":[{"clientName":"Ann"})", "is not valid JSON"},
        {std::string(R"({"list":[{"clientName":"Ann","note":)") + std::string(70, '[') + std::string(70, ']') + "}]}", "nested deeper than 64 levels"},
    };
    for (const Bad& b : bad) {
        // The last text is more than 140 characters long, so the trace shows its start only.
        SCOPED_TRACE(b.text.substr(0, 60));
        engine::Settings::DeleteAll();
        engine::Settings::SetString("ClientMessages", b.text);
        // The first name for a text kept aside is taken, so the handler has to move on to the one
        // ending in ".2" and leave the earlier text as it was.
        engine::Settings::SetString("ClientMessages.unreadable", "an earlier one");
        // The log gathers over the cases, and a warning from the one before could otherwise
        // satisfy the checks below.
        log->Clear();
        Start(Json::array({Message("Ada Byrne", false), Message("Bo Lund", false)}), 2);
        EXPECT_TRUE(log->ContainsPart(b.why)) << testing::PrintToString(log->Texts());
        EXPECT_TRUE(log->ContainsPart("ClientMessagesHandler on 'MailScreen': stored setting "));
        EXPECT_TRUE(log->ContainsPart("; it is kept aside under 'ClientMessages.unreadable.2'; the scene's list of 2 messages is used"));
        EXPECT_EQ(Shown(Buttons()), (std::vector<std::string>{"Ada Byrne open", "Bo Lund open"}));
        // The bad text is moved and not copied: its own key is gone, so the next start has nothing
        // to complain about.
        EXPECT_FALSE(engine::Settings::HasKey("ClientMessages"));
        EXPECT_EQ(engine::Settings::GetString("ClientMessages.unreadable.2"), b.text) << "the stored text is not lost";
        EXPECT_EQ(engine::Settings::GetString("ClientMessages.unreadable"), "an earlier one");
    }
    // A number stored under the key keeps its kind aside; the next start has no stored list.
    engine::Settings::DeleteAll();
    engine::Settings::SetInt("ClientMessages", 3);
    Start(Json::array({Message("Ada Byrne", false)}), 1);
    // DeleteAll has also removed the earlier text kept aside, so the plain name without a number
    // is free this time. Reading it with GetInt shows that the value was not turned into text.
    EXPECT_EQ(engine::Settings::GetInt("ClientMessages.unreadable"), 3);
    log->Clear();
    // Here the settings are left as the last start made them, since the point is what a second
    // start finds.
    Start(Json::array({Message("Ada Byrne", false)}), 1);
    EXPECT_FALSE(log->ContainsPart("stored setting")) << testing::PrintToString(log->Texts());
    EXPECT_EQ(Shown(Buttons()), (std::vector<std::string>{"Ada Byrne open"}));
}

// A long list is laid out once when the screen makes its buttons, not once per button (which
// made a stored list of thousands of messages hang the scene's start), and the buttons stand one
// under the other in list order.
TEST_F(ClientMessagesTest, ALongListIsArrangedOnceWithTheButtonsInOrder) {
    Json messages = Json::array();
    for (int i = 0; i < 300; ++i) messages.push_back(Message("Client " + std::to_string(i), false));
    Start(messages, 300);
    auto* group = Obj("MailList")->GetComponent<engine::VerticalLayoutGroup>();
    ASSERT_NE(group, nullptr);
    const int before = group->Arrangements();
    // SetUI adds to the buttons that are there and does not clear them, so the list grows from 300
    // to 600.
    Handler()->SetUI();  // a second set of 300 buttons under the first
    // The limit stays at 2 for 300 new buttons, whereas one arrangement per button would count
    // 300.
    EXPECT_LE(group->Arrangements() - before, 2);
    auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 600u);
    // Starts far above the screen so that the first button passes. With y upwards, y plus height
    // is the top edge, and each top must lie below the one before.
    float lastTop = 1e9f;
    for (size_t i = 0; i < buttons.size(); ++i) {
        // The second set repeats the first, so button 300 shows "Client 0" again.
        EXPECT_EQ(buttons[i]->clientNameTxt->text, "Client " + std::to_string(i % 300));
        const engine::Rect r = engine::RectTransform::Require(buttons[i]->GetGameObject()).ScreenRect();
        EXPECT_LT(r.y + r.height, lastTop) << i;
        lastTop = r.y + r.height;
    }
}

// The button template is built once for the whole list: one that cannot be used is told once,
// however long the list, and no buttons are made.
TEST_F(ClientMessagesTest, AButtonTemplateThatCannotBeUsedIsToldOnceAndMakesNoButtons) {
    struct Case {
        const char* buttonTemplate;
        const char* told;
    };
    // The first name has no template at all. The second can be built, but its root lacks the
    // component the list needs, so it is refused at a later point.
    for (const Case& c : {Case{"NoSuchButton", "Could not create 'NoSuchButton'"},
                          Case{"SoundManager", "template 'SoundManager' has no CrimeMailBtn on its root"}}) {
        SCOPED_TRACE(c.buttonTemplate);
        Json messages = Json::array();
        // Half of the 50 messages are completed, so a report made once for the open jobs and once
        // for the completed ones would count as two.
        for (int i = 0; i < 50; ++i) messages.push_back(Message("Client " + std::to_string(i), i % 2 == 0));
        Start(messages, 50, c.buttonTemplate);
        EXPECT_EQ(log->CountPart(c.told), 1) << testing::PrintToString(log->Texts());
        EXPECT_TRUE(Buttons().empty());
        // Buttons() passes over children without a CrimeMailBtn, so the plain child count is what
        // catches objects left behind by the wrong template.
        EXPECT_EQ(Obj("MailList")->GetTransform().ChildCount(), 0);
    }
}

// An empty stored list differs from no stored list: it still replaces the scene's, so Ada Byrne
// does not appear.
TEST_F(ClientMessagesTest, AStoredEmptyListIsAListAndShowsNothingWithoutAWarning) {
    engine::Settings::SetString("ClientMessages", R"({"list":[]})");
    Start(Json::array({Message("Ada Byrne", false)}), 1);
    EXPECT_FALSE(log->ContainsPart(kWarning));
    EXPECT_TRUE(Handler()->clientMessages.empty());
    EXPECT_TRUE(Buttons().empty());
}

TEST_F(ClientMessagesTest, TheEditorSaveRequestStoresTheListOnceAndClearsItself) {
    Start(Json::array({Message("Ada Byrne", false)}), 1);
    // Starting the screen stores nothing by itself, so a key found later comes from the request
    // below.
    EXPECT_FALSE(engine::Settings::HasKey("ClientMessages"));
    Handler()->OnValidate();
    EXPECT_FALSE(engine::Settings::HasKey("ClientMessages")) << "nothing requested";
    // OnValidate saves only while this flag is set and then clears it, so one request leads to one
    // save.
    Handler()->save = true;
    Handler()->OnValidate();
    EXPECT_FALSE(Handler()->save);
    EXPECT_NE(engine::Settings::GetString("ClientMessages").find(R"("clientName":"Ada Byrne")"), std::string::npos);
}

}  // namespace
