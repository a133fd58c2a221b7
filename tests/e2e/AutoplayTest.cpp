/*
 * Runs the real program in autoplay mode as a child run and judges it by its exit code and the
 * lines it prints. The table-driven test writes a level into a temporary assets folder, starts the
 * program on it and compares the outcome with a LevelCase, covering one level that can be finished
 * and one that cannot. The full-flow test uses no assets override and runs the program twice on a
 * single profile, so its second run depends on what the first one stored. Both lean on ordered
 * line matching for progress and on the last line with a given prefix for the final state.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/common/TempFolder.h"
#include "tests/e2e/ProgramRun.h"

namespace {

using e2e::ExpectInOrder;
using e2e::Joined;
using e2e::LastWith;
using e2e::Outcome;
using e2e::RunScrubline;

// A second level in another shape: an 8 x 8 room, two bodies, a guitar and a microwave, three
// pieces of trash, a dirty floor patch and a dirty crate front, the player in a corner facing away.
const char* kOtherLevel = R"({"objects": [
  {"name": "Room", "children": [
    {"template": "Block", "id": "floor", "position": [0, -0.1, 0], "scale": [8, 0.2, 8]},
    {"template": "Block", "id": "wallN", "position": [0, 1.5, 4.1], "scale": [8.4, 3, 0.2]},
    {"template": "Block", "id": "wallS", "position": [0, 1.5, -4.1], "scale": [8.4, 3, 0.2]},
    {"template": "Block", "id": "wallE", "position": [4.1, 1.5, 0], "scale": [0.2, 3, 8]},
    {"template": "Block", "id": "wallW", "position": [-4.1, 1.5, 0], "scale": [0.2, 3, 8]},
    {"template": "Block", "id": "crate", "name": "Crate", "position": [0.3, 0.5, 0.6], "scale": [1, 1, 1]}]},
  {"template": "Player", "id": "player", "position": [2.9, 0, 2.9], "rotation": [0, 45, 0],
   "set": {"": {"PlayerController": {"deadBodyFinals": ["zoneA", "zoneB"]}}}},
  {"template": "HUD", "id": "hud",
   "set": {"spray": {"WaterSprayBtn": {"mopAnimator": "player/mopHead", "mop": "player/mop", "sponge": "player/sponge",
     "waterParticles": ["player/mopSpray"], "waterParticles1": ["player/spongeSpray"], "waterBucket": "player/bucket"}}}},
  {"template": "TaskSystem", "id": "tasks", "set": {
    "": {"TaskSystemHandler": {"carEnter": "car", "taskSystemUIHandler": "hud/tasks"}},
    "bodies": {"DeadbodyTaskHandler": {"deadBodies": ["bodyA", "bodyB"]}},
    "pickable": {"PickableTaskHandler": {"simpleObjectsPicker": ["guitar", "microwave"]}},
    "cleaning": {"CleaningTaskHandler": {"cleanableObjects": ["floorStain", "crateStain"]}},
    "trash": {"TrashTaskHandler": {"trashObjects": ["t1", "t2", "t3"]}}}},
  {"template": "CarEnter", "id": "car", "position": [-3, 0, 3]},
  {"template": "DeadBody", "id": "bodyA", "name": "Victim A", "position": [-2.5, 0, -2.2], "rotation": [0, 60, 0]},
  {"template": "DeadBody", "id": "bodyB", "name": "Victim B", "position": [1.6, 0, -2.6]},
  {"template": "BodyDropZone", "id": "zoneA", "name": "Bag Spot A", "position": [-2.9, 0, 2.4], "rotation": [0, 90, 0]},
  {"template": "BodyDropZone", "id": "zoneB", "name": "Bag Spot B", "position": [2.8, 0, -0.4], "rotation": [0, 90, 0]},
  {"template": "MisplacedObject", "id": "guitar", "name": "Guitar", "position": [-1.4, 0, 1.8],
   "set": {"": {"BoxCollider": {"center": [0, 0.1, 0], "size": [0.4, 0.2, 1.0]},
                "SimpleObjectPicker": {"myType": "Guitar", "myDroper": "guitarSpot"}},
           "look": {"position": [0, 0.1, 0], "scale": [0.4, 0.2, 1.0]}}},
  {"template": "ObjectSpot", "id": "guitarSpot", "name": "Guitar Stand", "position": [3.4, 0, -3.3],
   "set": {"": {"BoxCollider": {"center": [0, 0.5, 0], "size": [0.6, 1.0, 0.6]}, "SimpleObjectDroper": {"myType": "Guitar"}}}},
  {"template": "MisplacedObject", "id": "microwave", "name": "Microwave", "position": [2.0, 0, 1.0],
   "set": {"": {"BoxCollider": {"center": [0, 0.15, 0], "size": [0.5, 0.3, 0.4]},
                "SimpleObjectPicker": {"myType": "Microwave", "myDroper": "microwaveSpot"}},
           "look": {"position": [0, 0.15, 0], "scale": [0.5, 0.3, 0.4]}}},
  {"template": "ObjectSpot", "id": "microwaveSpot", "name": "Crate Top", "position": [0.3, 1.0, 0.6],
   "set": {"": {"BoxCollider": {"center": [0, 0.15, 0], "size": [0.55, 0.3, 0.45]}, "SimpleObjectDroper": {"myType": "Microwave"}}}},
  {"template": "Trash", "id": "t1", "name": "Can", "position": [-3.2, 0, -3.3]},
  {"template": "Trash", "id": "t2", "name": "Paper", "position": [0.4, 0, -1.6]},
  {"template": "Trash", "id": "t3", "name": "Bottle", "position": [-0.8, 0, 3.3]},
  {"template": "DirtySurface", "id": "floorStain", "name": "Stain", "position": [-1.9, 0.005, -0.3], "scale": [1.5, 1, 1.5],
   "set": {"": {"MeshFilter": {"sharedMesh": "Primitive/Plane:6x6"}}}},
  {"template": "DirtySurface", "id": "crateStain", "name": "Crate Front", "position": [0.3, 0.5, 1.105], "rotation": [90, 0, 0],
   "scale": [0.9, 1, 0.9], "set": {"": {"MeshFilter": {"sharedMesh": "Primitive/Plane:5x5"}}}}
]})";

// A level that cannot be finished: the only drop zone takes sofas, not bodies.
const char* kUnfinishableLevel = R"({"objects": [
  {"template": "Block", "id": "floor", "position": [0, -0.1, 0], "scale": [8, 0.2, 8]},
  {"template": "Player", "id": "player", "position": [0, 0, -3], "set": {"": {"PlayerController": {"deadBodyFinals": ["zone"]}}}},
  {"template": "HUD", "id": "hud"},
  {"template": "TaskSystem", "id": "tasks", "set": {
    "": {"TaskSystemHandler": {"taskSystemUIHandler": "hud/tasks"}},
    "bodies": {"DeadbodyTaskHandler": {"deadBodies": ["body"]}}}},
  {"template": "DeadBody", "id": "body", "name": "Victim", "position": [0, 0, 0]},
  {"template": "BodyDropZone", "id": "zone", "name": "Sofa Zone", "position": [2, 0, 2], "set": {"": {"DeadBodyDrop": {"myType": "sofa"}}}}
]})";

// The cases fill this as an aggregate, so the order of the fields is the order of the values in
// the table below. The pointers refer to string literals and the constants above, which outlive
// the tests.
struct LevelCase {
    const char* name;
    const char* level;                   // written over scenes/CrimeScene.json in an --assets folder
    const char* scene;                   // --scene: start in it; null: the build's first scene, through the menus
    // 0 for a level played to its end, 3 for one where the autoplay reports itself stuck. The test
    // also derives from it whether a "stuck: " line must be present.
    int exitCode;
    std::vector<std::string> inOrder;    // lines the run prints, in this order (others may come between)
    const char* lastTasks;               // the last task-row line; null: not checked
};

// gtest finds this by argument-dependent lookup when it prints a parameter, so it has to stay in
// the namespace of LevelCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class Autoplay : public testing::TestWithParam<LevelCase> {};

// Most checks are EXPECT rather than ASSERT, so one failed run still shows everything that
// differs.
TEST_P(Autoplay, PlaysTheLevelThroughTheInput) {
    const LevelCase& c = GetParam();
    test::TempFolder temp;
    std::vector<std::string> args = {"--autoplay", "--profile", (temp / "profile").string()};
    // The folders must exist before the next statement, because an ofstream creates the file but
    // not its parents.
    std::filesystem::create_directories(temp / "level" / "scenes");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the program is started and reads the level.
    std::ofstream(temp / "level" / "scenes" / "CrimeScene.json") << c.level;
    args.push_back("--assets");
    args.push_back((temp / "level").string());
    // The option is left out altogether for null; building a std::string from a null pointer would
    // be undefined.
    if (c.scene) {
        args.push_back("--scene");
        args.push_back(c.scene);
    }
    Outcome o = RunScrubline(args);
    std::string all = Joined(o.lines);
    EXPECT_EQ(o.exitCode, c.exitCode) << all;
    ExpectInOrder(o.lines, c.inOrder);
    // LastWith returns the whole line with its prefix, hence "tasks: " is put in front of the
    // expected rows again.
    if (c.lastTasks) {
        EXPECT_EQ(LastWith(o.lines, "tasks: "), std::string("tasks: ") + c.lastTasks) << all;
    }
    // An empty result means no such line was printed. Comparing the two booleans checks both
    // directions: exit code 0 must come without a "stuck: " line, and exit code 3 must come with
    // one.
    bool stuck = !LastWith(o.lines, "stuck: ").empty();
    EXPECT_EQ(stuck, c.exitCode != 0) << all;
    // The ordered list only shows that this objective appeared; here it must also be the last one.
    // A level that got stuck never reaches it.
    if (c.exitCode == 0) {
        EXPECT_EQ(LastWith(o.lines, "objective: "), "objective: Go Back to your car.") << all;
    }
}

// The totals follow from the levels: kOtherLevel lists two bodies, two misplaced objects, two
// dirty surfaces and three pieces of trash, so it ends at 2/2, 2/2, 2/2 and 3/3.
// kUnfinishableLevel has a body task alone, so its line is the single row 0/1. The names become
// part of the test names and must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Levels, Autoplay,
    testing::Values(
        LevelCase{"OtherLevelFromAssetsFolder", kOtherLevel, "Crime Scene", 0,
                  {"scene: Crime Scene", "walk to Victim B", "walk to Guitar", "walk to Guitar Stand", "walk to Crate Top",
                   "choose Dustbin", "walk to Crate Front", "objective: Go Back to your car."},
                  "Dispose the all of the dead people. 2/2 | Place the misplaced objects to their correct positions. 2/2 | "
                  "Clean the items and floor to restore the scene. 2/2 | Pick up all the trash to clean the scene. 3/3"},
        LevelCase{"UnfinishableLevelIsReportedStuck", kUnfinishableLevel, nullptr, 3,
                  {"scene: MainMenu", "press Play", "scene: Crime Scene", "walk to Victim", "press Hand",
                   "stuck: carrying Victim but no free drop zone of its type is switched on"},
                  "Dispose the all of the dead people. 0/1"}),
    [](const testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });


// The whole game from the build's first scene, twice on one profile: the first run takes the first
// job of the mail screen, drives there, cleans up, drives home and ends in the main menu; the mail
// list stores the job as done, so the second run is offered the next one first and plays it.
TEST(FullFlow, FromTheFirstSceneToACompletedJobAndBackTheNextRunTakesTheNextJob) {
    // Task rows of the first job, with placeholders for the done counts; the totals 3, 4, 3 and 6
    // are fixed by that job's level.
    const std::string rows1 = "Dispose the all of the dead people. {b}/3 | Place the misplaced objects to their correct positions. {o}/4 | "
                              "Clean the items and floor to restore the scene. {c}/3 | Pick up all the trash to clean the scene. {t}/6";
    // The second job has other totals (1, 3, 2 and 4), so the rows also prove which job was really
    // played.
    const std::string rows2 = "Dispose the all of the dead people. {b}/1 | Place the misplaced objects to their correct positions. {o}/3 | "
                              "Clean the items and floor to restore the scene. {c}/2 | Pick up all the trash to clean the scene. {t}/4";
    // Takes the rows by value, leaving the template intact for the next call. With 3, 4, 3, 6 the
    // first template reads 3/3, 4/4, 3/3 and 6/6. Each placeholder must occur in the text: a
    // failed find gives npos, and replace then throws.
    auto counts = [](std::string rows, int b, int o, int c, int t) {
        // The first pair names its type so that the list's element type can be deduced from it.
        // Every key is three characters long, which is the length passed to replace.
        for (auto [key, value] : {std::pair{"{b}", b}, {"{o}", o}, {"{c}", c}, {"{t}", t}})
            rows.replace(rows.find(key), 3, std::to_string(value));
        return rows;
    };
    // The rows are built at run time and so are owned strings, while the mail and job lines point
    // to literals.
    struct Run {
        const char* mail;
        const char* job;
        std::string firstRows, lastRows;
    };
    // The order matters: the second entry expects the mail list as the first run leaves it, with
    // the finished job moved to the end and marked done.
    const Run runs[] = {
        {"mail: Ines Carrow (open) | Theo Wrenfield (open) | Dolores Quint (open)", "job: Ines Carrow",
         counts(rows1, 0, 0, 0, 0), counts(rows1, 3, 4, 3, 6)},
        {"mail: Theo Wrenfield (open) | Dolores Quint (open) | Ines Carrow (done)", "job: Theo Wrenfield",
         counts(rows2, 0, 0, 0, 0), counts(rows2, 1, 3, 2, 4)},
    };
    // Declared outside the loop so that both runs share the profile. A folder for each run would
    // offer the first job again.
    test::TempFolder temp;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.job);
        Outcome o = RunScrubline({"--autoplay", "--profile", (temp / "profile").string()});
        std::string all = Joined(o.lines);
        // ASSERT leaves the whole test, not just this round, since the second run means nothing if
        // the first did not complete its job.
        ASSERT_EQ(o.exitCode, 0) << all;
        EXPECT_EQ(LastWith(o.lines, "stuck: "), "") << all;
        // "press Enter" and "scene: MainMenu" are listed twice because the run passes them twice:
        // getting into the car at either end of the job, and the menu before and after it. The
        // zero rows ahead of the full ones show that the counts start from nothing.
        ExpectInOrder(o.lines, {"scene: KitStart", "scene: Splash", "wait for the loading screen", "scene: MainMenu", "press Play",
                                "scene: Crime Scene", run.mail, run.job, "press OK", "objective: Go to your car.",
                                "walk to the car", "press Enter", "objective: Go to crime scene.", "drive to the crime scene",
                                "objective: You can see your tasks on your screen, go and complete them.",
                                "tasks: " + run.firstRows, "tasks: " + run.lastRows, "objective: Go Back to your car.",
                                "walk back to the car", "press Enter", "level complete", "press Home", "scene: MainMenu"});
        // Later task lines would slip through the ordered match, so the full counts must also be
        // the last ones printed.
        EXPECT_EQ(LastWith(o.lines, "tasks: "), "tasks: " + run.lastRows) << all;
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // printed.
        ASSERT_FALSE(o.lines.empty());
        // rfind with position 0 can match only at the start, so 0 means the line begins with this
        // text. Together with the ending checked next, it leaves the part between them free to
        // vary from run to run.
        EXPECT_EQ(o.lines.back().rfind("finished after ", 0), 0u) << all;
        EXPECT_TRUE(o.lines.back().ends_with(", back in the main menu")) << all;
    }
}

}  // namespace
