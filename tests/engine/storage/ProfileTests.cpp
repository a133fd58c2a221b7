/*
 * Checks which folder the profile lives in and how names resolve inside it. DefaultFolder works
 * the path out from XDG_DATA_HOME or HOME, SetFolder chooses another, and Folder and PathOf create
 * the folder when asked for it. The environment and the chosen folder are shared by the whole
 * process, so a test that changes one has it put back: ScopedEnv does so at the end of its scope,
 * the fixture in TearDown.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/Profile.h"
#include "tests/common/TempFolder.h"

namespace {

// Sets an environment variable for the fixture's lifetime and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        // Copied into a string, because the pointer from getenv may stop being valid once the
        // variable is set again.
        if (const char* old = std::getenv(name)) previous = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

class ProfileTest : public ::testing::Test {
protected:
    void TearDown() override { engine::Profile::SetFolder({}); }
    test::TempFolder temp;
};

TEST_F(ProfileTest, DefaultFolderFollowsXdgDataHomeAndIsCreatedOnDemand) {
    ScopedEnv xdg("XDG_DATA_HOME", temp.Path().c_str());
    const auto expected = temp.Path() / "scrubline";
    EXPECT_EQ(engine::Profile::DefaultFolder(), expected);
    // Asked before Folder(), which makes the folder: working out the default alone leaves the disk
    // as it is.
    EXPECT_FALSE(std::filesystem::exists(expected));
    EXPECT_EQ(engine::Profile::Folder(), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
}

TEST_F(ProfileTest, WithoutUsableXdgDataHomeTheFolderIsUnderHome) {
    ScopedEnv home("HOME", temp.Path().c_str());
    // Unset, empty and relative all count as unusable. The cast gives the list one element type; a
    // bare nullptr would not deduce as const char*.
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        ScopedEnv xdgEnv("XDG_DATA_HOME", xdg);
        EXPECT_EQ(engine::Profile::DefaultFolder(), temp.Path() / ".local" / "share" / "scrubline")
            << "XDG_DATA_HOME=" << (xdg ? xdg : "(unset)");
    }
}

TEST_F(ProfileTest, ChosenFolderIsUsedAndFilesResolveInsideIt) {
    const auto chosen = temp / "profiles" / "one";
    engine::Profile::SetFolder(chosen);
    EXPECT_EQ(engine::Profile::PathOf("settings.db"), chosen / "settings.db");
    EXPECT_EQ(engine::Profile::PathOf("analytics/events.jsonl"), chosen / "analytics" / "events.jsonl");
    EXPECT_TRUE(std::filesystem::is_directory(chosen));
}

TEST_F(ProfileTest, NamesThatLeaveTheFolderAreRefused) {
    engine::Profile::SetFolder(temp.Path());
    // The last name starts inside but climbs out: into logs, back to the folder, then one level
    // above it.
    for (const char* name : {"", "/etc/passwd", "../outside.db", "logs/../../outside.db"})
        EXPECT_THROW(engine::Profile::PathOf(name), std::invalid_argument) << '"' << name << '"';
}

// A folder that cannot be made (a file stands in its way) is told once, however many of the
// profile's files ask for it, and again once it is chosen anew.
TEST_F(ProfileTest, AFolderThatCannotBeCreatedIsToldOnce) {
    std::ofstream(temp / "blocker") << "a file, not a folder";
    const auto folder = temp / "blocker" / "profile";
    engine::LogCapture log;
    engine::Profile::SetFolder(folder);
    for (const char* name : {"settings.db", "scrubline.log", "cloud_analytics.jsonl"})
        EXPECT_EQ(engine::Profile::PathOf(name), folder / name);
    EXPECT_EQ(log.CountPart("profile folder " + folder.string() + " cannot be created"), 1) << log.Texts().size();
    // Choosing the same path again still counts as a new choice, so the count goes from 1 to 2.
    engine::Profile::SetFolder(folder);
    engine::Profile::Folder();
    EXPECT_EQ(log.CountPart("profile folder " + folder.string() + " cannot be created"), 2);
}

}  // namespace
