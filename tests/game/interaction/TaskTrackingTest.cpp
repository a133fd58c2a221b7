/*
 * Checks how finished objects turn into task rows, hints and the end of the level. Scenes are
 * built by listing bare task objects in the four handlers, and most tests then imitate a finished
 * object by raising a count, refreshing the rows and running the completion check.
 * TaskSystemHandler reads the handlers' lists and counts, so a change to either shows in the rows
 * at the next refresh and in the result at the next check. Log lines serve as a trace of which
 * checks ran and in which order. Further cases cover missing handlers, a bad level index, counts
 * beyond a list and overlapping hint timers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Outline.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Text.h"
#include "game/ClientMessagesHandler.h"
#include "game/PickableTaskHandler.h"
#include "game/SimpleObjectPicker.h"
#include "game/TaskSystemHandler.h"
#include "tests/game/interaction/GameFixture.h"

namespace {

using gametest::Json;

// The rows are compared as whole strings, so these texts must match the displayed ones to the
// letter.
const char* const BodiesText = "Dispose the all of the dead people.";
const char* const MisplacedText = "Place the misplaced objects to their correct positions.";
const char* const CleaningText = "Clean the items and floor to restore the scene.";
const char* const TrashText = "Pick up all the trash to clean the scene.";

// Describes how one kind of task appears in the scene JSON: the handler component on Tasks, the
// field with its object list, the component each object carries, and the start of the object
// names.
struct TaskKind {
    const char* handler;
    const char* list;
    const char* component;
    const char* prefix;
};
const TaskKind Bodies{"DeadbodyTaskHandler", "deadBodies", "DeadBody", "Body"};
const TaskKind Misplaced{"PickableTaskHandler", "simpleObjectsPicker", "SimpleObjectPicker", "Thing"};
const TaskKind Cleaning{"CleaningTaskHandler", "cleanableObjects", "CleanableObject", "Stain"};
const TaskKind Trash{"TrashTaskHandler", "trashObjects", "Trash", "Litter"};

// n task objects of one kind, each with an outline switched off, listed in their handler.
void AddTaskObjects(Json& scene, const TaskKind& kind, int n, bool outline = true) {
    // With n at zero the loop adds nothing and the handler keeps its list as the scene had it,
    // which the row cases use for absent tasks. With n at 2 and the prefix Thing it adds Thing0
    // and Thing1.
    for (int i = 0; i < n; ++i) {
        std::string name = kind.prefix + std::to_string(i);
        Json components = Json::array({{{"type", kind.component}}});
        if (outline) components.push_back({{"type", "Outline"}, {"enabled", false}});
        scene["objects"].push_back({{"id", name}, {"name", name}, {"components", components}});
        // The list refers to the object by its id, which is the same string as its name here.
        gametest::ComponentOf(gametest::Node(scene, "Tasks"), kind.handler)[kind.list].push_back(name);
    }
}

class TaskTrackingTest : public gametest::GameFixture {
protected:
    game::TaskSystemHandler* Tasks() { return Get<game::TaskSystemHandler>("Tasks"); }
    game::PickableTaskHandler* Pickable() { return Get<game::PickableTaskHandler>("Tasks"); }
    // What a counting object does once its thing is finished.
    void CountPlaced(const std::string& name) {
        // Comes before the refresh, because the refresh lights the objects that are not yet
        // finished; set later, it would let the finished object light up again.
        Get<game::SimpleObjectPicker>(name)->isPlaced = true;
        // Must precede both calls below, as the row text and the completion check read this
        // number.
        Pickable()->doneCount += 1;
        Tasks()->SetUIShit();
        Tasks()->CheckIfAllTasksAreDone();
    }
    bool Lit(const std::string& name) { return Get<engine::Outline>(name)->IsHighlighted(); }
    // Inactive rows are left out, so the result shows what the player sees, in slot order, with
    // text and count joined by a space.
    std::vector<std::string> ShownRows(int slots) {
        std::vector<std::string> rows;
        for (int i = 0; i < slots; ++i)
            if (Active("Row" + std::to_string(i)))
                rows.push_back(Get<engine::Text>("RowText" + std::to_string(i))->text + " " +
                               Get<engine::Text>("RowCount" + std::to_string(i))->text);
        return rows;
    }
};

struct RowCase {
    const char* name;
    // The four numbers are list sizes in the order of the rows; slots is how many row objects the
    // scene offers.
    int bodies, misplaced, cleaning, trash, slots;
    std::vector<std::string> rows;
};

class TaskRowsTest : public TaskTrackingTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(TaskRowsTest, RowsFollowTheNonEmptyListsInTheirOrderUpToTheSlots) {
    const RowCase& c = GetParam();
    Json scene = gametest::StandardScene(c.slots);
    AddTaskObjects(scene, Bodies, c.bodies);
    AddTaskObjects(scene, Misplaced, c.misplaced);
    AddTaskObjects(scene, Cleaning, c.cleaning);
    AddTaskObjects(scene, Trash, c.trash);
    Load(scene);
    Frames(1);
    EXPECT_TRUE(Active("TaskRows"));
    EXPECT_EQ(ShownRows(c.slots), c.rows);
    // Each comparison adds 1 for a list that has objects. In ThreeRowsTwoSlots the sizes 1, 2, 0
    // and 3 give 3 task details although just two rows fit, so running out of slots shortens the
    // display but not the data.
    int nonEmpty = (c.bodies > 0) + (c.misplaced > 0) + (c.cleaning > 0) + (c.trash > 0);
    EXPECT_EQ(Tasks()->taskDetails.size(), static_cast<size_t>(nonEmpty));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, TaskRowsTest,
    ::testing::Values(
        RowCase{"AllFour", 1, 2, 1, 3, 4,
                {std::string(BodiesText) + " 0/1", std::string(MisplacedText) + " 0/2", std::string(CleaningText) + " 0/1",
                 std::string(TrashText) + " 0/3"}},
        RowCase{"NoTrash", 2, 1, 0, 0, 4, {std::string(BodiesText) + " 0/2", std::string(MisplacedText) + " 0/1"}},
        RowCase{"ThreeRowsTwoSlots", 1, 2, 0, 3, 2,
                {std::string(BodiesText) + " 0/1", std::string(MisplacedText) + " 0/2"}},
        RowCase{"OnlyTrash", 0, 0, 0, 2, 2, {std::string(TrashText) + " 0/2"}},
        RowCase{"AllEmpty", 0, 0, 0, 0, 3, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CountCase {
    int done, size;
    bool complete;
};

class ExactCountTest : public TaskTrackingTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ExactCountTest, ATaskIsCompleteOnlyWhenItsCountEqualsItsListSize) {
    Json scene = gametest::StandardScene();
    AddTaskObjects(scene, Misplaced, GetParam().size);
    Load(scene);
    // Loading may log lines of its own; clearing them lets the test compare the complete output of
    // one check.
    log->Clear();
    Pickable()->doneCount = GetParam().done;
    EXPECT_EQ(Pickable()->AreAllObjectsPlaced(), GetParam().complete);
    EXPECT_EQ(log->Texts(), (std::vector<std::string>{"Done Count = " + std::to_string(GetParam().done),
                                                      "simpleObjectsPicker Count = " + std::to_string(GetParam().size)}));
}

// Completion is a test for equality, not for reaching the size. An empty list is complete at 0 of
// 0, and 4 of 3 is as incomplete as 2 of 3.
INSTANTIATE_TEST_SUITE_P(Counts, ExactCountTest,
                         ::testing::Values(CountCase{0, 0, true}, CountCase{2, 3, false}, CountCase{3, 3, true},
                                           CountCase{4, 3, false}));

TEST_F(TaskTrackingTest, ChecksRunInOrderAndStopAtTheFirstIncompleteTask) {
    Json scene = gametest::StandardScene();
    AddTaskObjects(scene, Misplaced, 2);
    AddTaskObjects(scene, Bodies, 1);
    Load(scene);
    log->Clear();
    Pickable()->doneCount = 1;
    EXPECT_FALSE(Tasks()->CheckIfAllTasksAreDone());
    // The checks start with cleaning, although the rows start with bodies. Cleaning passes at 0 of
    // 0, the misplaced objects fail at 1 of 2, and the unfinished body leaves no line because the
    // chain has already stopped.
    EXPECT_EQ(log->Texts(), (std::vector<std::string>{"Done Count = 0", "cleanableObjects Count = 0", "Done Count = 1",
                                                      "simpleObjectsPicker Count = 2"}));
    EXPECT_FALSE(Tasks()->areAllTasksDone);
}

TEST_F(TaskTrackingTest, OneOfFourFinishedReadsOneOverFour) {
    Json scene = gametest::StandardScene();
    AddTaskObjects(scene, Misplaced, 4);
    Load(scene);
    // Which object is finished does not matter to the row, as the count is a plain number and not
    // a position in the list.
    CountPlaced("Thing2");
    EXPECT_EQ(Get<engine::Text>("RowCount0")->text, "1/4");
    // The one list with objects gets index 0, whatever its place among the four kinds.
    EXPECT_EQ(Tasks()->taskDetails.at(0).doneCount, 1);
    EXPECT_EQ(Tasks()->taskDetails.at(0).taskType, game::TaskType::Pickable);
}

TEST_F(TaskTrackingTest, ALevelWithNothingToDoNeverCompletes) {
    Load(gametest::StandardScene());
    Step(1.0);
    EXPECT_TRUE(ShownRows(4).empty());
    EXPECT_FALSE(Active("CarEnter"));
    EXPECT_FALSE(Tasks()->areAllTasksDone);
    // With four empty lists the check would succeed if it ran. The level stays open because
    // loading and waiting do not start a check, and the missing log line confirms that none took
    // place.
    EXPECT_FALSE(log->ContainsPart("Done Count"));
}

TEST_F(TaskTrackingTest, CountingTheLastObjectCompletesTheLevelAndStoresItsMessage) {
    Json scene = gametest::StandardScene();
    AddTaskObjects(scene, Misplaced, 1);  // no trash, bodies or cleaning: those count as done
    Load(scene);
    // Makes sure that the stored text read below was written by this count and was not left over
    // from elsewhere.
    ASSERT_FALSE(engine::Settings::HasKey("ClientMessages"));
    CountPlaced("Thing0");
    EXPECT_TRUE(Tasks()->areAllTasksDone);
    EXPECT_TRUE(Active("ObjectivePanel"));
    EXPECT_EQ(Get<engine::Text>("ObjectiveText")->text, "Go Back to your car.");
    EXPECT_TRUE(Active("CarEnter"));
    EXPECT_TRUE(Get<game::ClientMessagesHandler>("Mail")->clientMessages.at(0).isCompleted);
    // The list is stored as a whole, with all fields of the message and not just the changed flag.
    EXPECT_EQ(engine::Settings::GetString("ClientMessages"),
              R"({"list":[{"clientName":"Ada Byrne","clientMajboori":"Help","clientMessage":"","bodyCount":0,)"
              R"("bloodLevel":0,"missionPayment":300,"locationSize":0,"isCompleted":true}]})");
    EXPECT_TRUE(log->Contains("trashObjects Count = 0"));
}

TEST_F(TaskTrackingTest, ALevelIndexOutsideTheMessageListIsReportedAndNothingIsStored) {
    Json scene = gametest::StandardScene();
    // The scene has a single message, so index 3 lies past the end of the list.
    gametest::ComponentOf(gametest::Node(scene, "Tasks"), "TaskSystemHandler")["mLevel"] = 3;
    AddTaskObjects(scene, Misplaced, 1);
    Load(scene);
    CountPlaced("Thing0");
    EXPECT_TRUE(log->ContainsPart("mLevel 3 is outside the client-message list of 1 messages"));
    EXPECT_FALSE(engine::Settings::HasKey("ClientMessages"));
    EXPECT_FALSE(Get<game::ClientMessagesHandler>("Mail")->clientMessages.at(0).isCompleted);
    // The bad index costs only the stored message: the objective, the car and the finished state
    // come as usual.
    EXPECT_EQ(Get<engine::Text>("ObjectiveText")->text, "Go Back to your car.");
    EXPECT_TRUE(Active("CarEnter"));
    EXPECT_TRUE(Tasks()->areAllTasksDone);
}

class MissingHandlerTest : public TaskTrackingTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingHandlerTest, AHandlerTheSceneForgotIsReportedAndItsTaskIsNeverComplete) {
    Json scene = gametest::StandardScene();
    // The lists in this scene are all empty and would each pass at 0 of 0, so the failed check
    // below can come only from the missing reference.
    gametest::ComponentOf(gametest::Node(scene, "Tasks"), "TaskSystemHandler").erase(GetParam());
    Load(scene);
    Frames(1);
    log->Clear();
    EXPECT_FALSE(Tasks()->CheckIfAllTasksAreDone());
    EXPECT_TRUE(log->ContainsPart(std::string("TaskSystemHandler 'Tasks': no ") + GetParam() + " set"));
    EXPECT_FALSE(Tasks()->areAllTasksDone);
    EXPECT_FALSE(Active("CarEnter"));
    EXPECT_FALSE(Active("ObjectivePanel"));
}

INSTANTIATE_TEST_SUITE_P(References, MissingHandlerTest,
                         ::testing::Values("cleaningTaskHandler", "pickableTaskHandler", "deadbodyTaskHandler",
                                           "trashTaskHandler"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(TaskTrackingTest, InstanceIsSetOnlyAtCreationAndEmptiedWhenDisabledOrDestroyed) {
    Load(gametest::StandardScene());
    game::TaskSystemHandler* tasks = Tasks();
    EXPECT_EQ(game::TaskSystemHandler::Instance.Get(), tasks);
    tasks->SetEnabled(false);
    EXPECT_FALSE(game::TaskSystemHandler::Instance);
    tasks->SetEnabled(true);
    // Since enabling does not register it again, a system that has been switched off once stays
    // unreachable through Instance until something assigns it.
    EXPECT_FALSE(game::TaskSystemHandler::Instance) << "enabling again does not register it";

    Obj("Tasks")->SetActive(false);
    Obj("Tasks")->SetActive(true);
    EXPECT_FALSE(game::TaskSystemHandler::Instance);
    // A caller gets null and a log line made from its own name and action, so it can give up its
    // count with the reason on record.
    EXPECT_EQ(game::TaskSystemHandler::ReadyToCount(game::TaskType::Trash, "Probe", "counted"), nullptr);
    EXPECT_TRUE(log->Contains("Probe: no task system to count it yet; not counted"));

    // The slot is already empty after the disabling above, so it is filled again; otherwise the
    // destruction check below would pass without testing anything.
    game::TaskSystemHandler::Instance = tasks;  // as a system created anew would
    engine::Destroy(Obj("Tasks"));
    Frames(1);
    EXPECT_EQ(game::TaskSystemHandler::ReadyToCount(game::TaskType::Trash, "Probe", "counted"), nullptr);
}

TEST_F(TaskTrackingTest, ACountBeyondTheListTakesAFinishedLevelBackToNotDone) {
    Json scene = gametest::StandardScene();
    AddTaskObjects(scene, Misplaced, 1);
    // Given the same component as a listed object but not added to the handler's list, so the list
    // size stays at 1.
    scene["objects"].push_back({{"id", "Stray"}, {"name", "Stray"}, {"components", Json::array({{{"type", "SimpleObjectPicker"}}})}});
    Load(scene);
    CountPlaced("Thing0");
    ASSERT_TRUE(Tasks()->areAllTasksDone);
    // The count becomes 2 against a list of 1. The check looks for equality and writes its result
    // anew each time, which turns the finished state back to false.
    CountPlaced("Stray");  // an object outside the list counts all the same
    EXPECT_FALSE(Tasks()->areAllTasksDone);
    EXPECT_EQ(Get<engine::Text>("RowCount0")->text, "2/1");
    EXPECT_TRUE(Active("CarEnter")) << "nothing switches the way back off again";
}

// Each refresh plans its own hide 5 s later without cancelling earlier ones, and a hide switches
// off all the outlines. The start plans one for 5 s, the count at 3 s one for 8 s, and the refresh
// at about 6.1 s one for 11.1 s. The last highlight therefore ends after about 2 s, at the hide
// planned for 8 s.
TEST_F(TaskTrackingTest, HintsLightTheUnfinishedObjectsUntilTheEarliestPendingHide) {
    Json scene = gametest::StandardScene();
    AddTaskObjects(scene, Misplaced, 2);
    // Objects without an outline must not stop the hints for the others in the level.
    AddTaskObjects(scene, Trash, 1, false);  // no outline: passed over
    Load(scene);
    Frames(1);
    EXPECT_TRUE(Lit("Thing0"));
    EXPECT_TRUE(Lit("Thing1"));

    Step(3.0);  // a count 3 s in: the finished object keeps the earlier highlight
    // The refresh does not light the finished object, but it does not switch it off either, so the
    // highlight from the start remains until the first hide.
    CountPlaced("Thing0");
    EXPECT_TRUE(Lit("Thing0"));
    EXPECT_TRUE(Lit("Thing1"));
    Step(2.1);  // the first hide (5 s after start) switches off everything
    EXPECT_FALSE(Lit("Thing0"));
    EXPECT_FALSE(Lit("Thing1"));

    Step(1.0);  // a refresh now lights only the unfinished object
    Tasks()->SetUIShit();
    EXPECT_FALSE(Lit("Thing0"));
    EXPECT_TRUE(Lit("Thing1"));
    Step(2.0);  // the hide pending from the count at 3 s comes at 8 s, before this refresh's own
    EXPECT_FALSE(Lit("Thing1"));
}

}  // namespace
