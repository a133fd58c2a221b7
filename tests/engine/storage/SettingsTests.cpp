#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "tests/common/TempFolder.h"

namespace {

using engine::Settings;

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Settings::Close(); }
    void TearDown() override { Settings::Close(); }

    std::filesystem::path StoreFile() const { return temp / "profile" / Settings::DefaultFileName; }

    test::TempFolder temp;
    engine::LogCapture log;
};

// Each round trip runs on the in-memory store and on a file store that is closed and reopened
// between writing and reading.
class SettingsRoundTrip : public SettingsTest, public ::testing::WithParamInterface<bool> {
protected:
    void Begin() {
        if (GetParam()) {
            ASSERT_TRUE(Settings::Open(StoreFile()));
        }
    }
    void Reopen() {
        if (!GetParam()) return;
        Settings::Close();
        ASSERT_TRUE(Settings::Open(StoreFile()));
    }
};

TEST_P(SettingsRoundTrip, EveryKindKeepsItsValue) {
    Begin();
    const std::vector<std::pair<std::string, int>> ints = {
        {"Coins", 1250}, {"zero", 0}, {"negative", -42},
        {"max", std::numeric_limits<int>::max()}, {"min", std::numeric_limits<int>::min()}};
    const std::vector<std::pair<std::string, float>> floats = {
        {"MusicLevel", 0.35f}, {"SoundLevel", 1.0f}, {"tiny", 1.0e-30f}, {"negativeFloat", -7.25f},
        {"huge", std::numeric_limits<float>::max()}, {"infinite", std::numeric_limits<float>::infinity()}};
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"ClientMessages", R"([{"name":"Mr. Grey","accepted":false}])"},
        {"empty", ""},
        {"quotes", "it's \"quoted\"; DROP TABLE settings; --"},
        {"unicode", "Tatortreinigung \xC3\xBC\xE2\x82\xAC"},
        {std::string("key with\0nul", 12), std::string("value with\0nul", 14)},
        {"'; DELETE FROM settings; --", "key that looks like SQL"}};
    for (auto& [key, value] : ints) Settings::SetInt(key, value);
    for (auto& [key, value] : floats) Settings::SetFloat(key, value);
    for (auto& [key, value] : texts) Settings::SetString(key, value);
    Settings::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    Reopen();

    for (auto& [key, value] : ints) EXPECT_EQ(Settings::GetInt(key, 7), value) << key;
    for (auto& [key, value] : floats) EXPECT_EQ(Settings::GetFloat(key, 7.0f), value) << key;
    for (auto& [key, value] : texts) EXPECT_EQ(Settings::GetString(key, "default"), value) << key;
    EXPECT_TRUE(std::isnan(Settings::GetFloat("nan", 7.0f)));
    EXPECT_TRUE(Settings::HasKey("Coins"));
    EXPECT_FALSE(Settings::HasKey("key with"));  // a key is its whole text, NUL and all
    EXPECT_TRUE(log.Lines().empty());
}

TEST_P(SettingsRoundTrip, LaterSetReplacesValueAndKind) {
    Begin();
    Settings::SetInt("slot", 3);
    Settings::SetInt("slot", 4);
    Settings::SetString("changed", "text");
    Settings::SetFloat("changed", 2.5f);
    Reopen();
    EXPECT_EQ(Settings::GetInt("slot"), 4);
    EXPECT_EQ(Settings::GetFloat("changed"), 2.5f);
    EXPECT_EQ(Settings::GetString("changed", "was text"), "was text");
}

INSTANTIATE_TEST_SUITE_P(Stores, SettingsRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST_F(SettingsTest, MissingKeysAndOtherKindsReadAsTheDefault) {
    Settings::SetInt("whole", 5);
    Settings::SetFloat("fraction", 0.5f);
    Settings::SetString("text", "12");
    EXPECT_EQ(Settings::GetFloat("whole", 9.5f), 9.5f);
    EXPECT_EQ(Settings::GetString("whole", "d"), "d");
    EXPECT_EQ(Settings::GetInt("fraction", -1), -1);
    EXPECT_EQ(Settings::GetString("fraction", "d"), "d");
    EXPECT_EQ(Settings::GetInt("text", -1), -1);
    EXPECT_EQ(Settings::GetFloat("text", 9.5f), 9.5f);
    EXPECT_EQ(Settings::GetInt("absent"), 0);
    EXPECT_EQ(Settings::GetFloat("absent"), 0.0f);
    EXPECT_EQ(Settings::GetString("absent"), "");
    EXPECT_EQ(Settings::GetFloat("absent", 1.0f), 1.0f);
    EXPECT_EQ(Settings::GetInt("whole", -1), 5);  // the mismatched reads left the value alone
}

TEST_F(SettingsTest, DeleteKeyAndDeleteAllAreDurable) {
    ASSERT_TRUE(Settings::Open(StoreFile()));
    Settings::SetInt("a", 1);
    Settings::SetInt("b", 2);
    Settings::SetString("c", "3");
    Settings::DeleteKey("a");
    Settings::DeleteKey("never-set");
    Settings::Close();
    ASSERT_TRUE(Settings::Open(StoreFile()));
    EXPECT_FALSE(Settings::HasKey("a"));
    EXPECT_EQ(Settings::GetInt("a", -1), -1);
    EXPECT_EQ(Settings::GetInt("b"), 2);
    Settings::DeleteAll();
    Settings::Close();
    ASSERT_TRUE(Settings::Open(StoreFile()));
    EXPECT_FALSE(Settings::HasKey("b"));
    EXPECT_FALSE(Settings::HasKey("c"));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SettingsTest, CloseLeavesAnEmptyInMemoryStore) {
    ASSERT_TRUE(Settings::Open(StoreFile()));
    EXPECT_TRUE(Settings::IsOpen());
    EXPECT_EQ(Settings::File(), StoreFile());
    Settings::SetInt("Coins", 10);
    Settings::Close();
    EXPECT_FALSE(Settings::IsOpen());
    EXPECT_FALSE(Settings::HasKey("Coins"));
    Settings::SetInt("Coins", 99);  // goes to memory, not to the closed file
    ASSERT_TRUE(Settings::Open(StoreFile()));
    EXPECT_EQ(Settings::GetInt("Coins"), 10);
}

TEST_F(SettingsTest, ValuesSetBeforeAKillSurviveIt) {
    const auto file = StoreFile();
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // No Save, no Close: the process dies right after the last Set returns.
        if (!Settings::Open(file)) _exit(3);
        for (int i = 0; i < 50; ++i) Settings::SetInt("level" + std::to_string(i), i * i);
        Settings::SetFloat("MusicLevel", 0.25f);
        Settings::SetString("ClientMessages", "[1,2,3]");
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    ASSERT_TRUE(Settings::Open(file));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Settings::GetInt("level" + std::to_string(i), -1), i * i) << i;
    EXPECT_EQ(Settings::GetFloat("MusicLevel"), 0.25f);
    EXPECT_EQ(Settings::GetString("ClientMessages"), "[1,2,3]");
    EXPECT_TRUE(log.Lines().empty());
}

// A real store file holding a few values, folded into one file and closed.
std::string HealthyStoreBytes(const std::filesystem::path& file) {
    Settings::Open(file);
    for (int i = 0; i < 200; ++i) Settings::SetString("padding" + std::to_string(i), std::string(100, 'x'));
    Settings::Close();
    std::string bytes = ReadBytes(file);
    std::filesystem::remove(file);
    return bytes;
}

std::string ForeignDatabaseBytes(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE settings(name TEXT, amount REAL); INSERT INTO settings VALUES('x', 1);", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
    std::string bytes = ReadBytes(file);
    std::filesystem::remove(file);
    return bytes;
}

struct DamagedStore {
    const char* name;
    std::string (*bytes)(const std::filesystem::path& scratch);
};

const DamagedStore damagedStores[] = {
    {"garbage", [](const std::filesystem::path&) { return std::string("this is not a database at all\n", 31); }},
    {"header then garbage",
     [](const std::filesystem::path&) { return std::string("SQLite format 3\0", 16) + std::string(4080, '\x5a'); }},
    {"truncated store", [](const std::filesystem::path& scratch) { return HealthyStoreBytes(scratch).substr(0, 6000); }},
    {"foreign settings table", ForeignDatabaseBytes},
};

TEST_F(SettingsTest, DamagedStoreIsMovedAsideIntactAndANewOneStarted) {
    for (const auto& damaged : damagedStores) {
        SCOPED_TRACE(damaged.name);
        test::TempFolder folder;
        const auto file = folder / Settings::DefaultFileName;
        const std::string original = damaged.bytes(folder / "scratch.db");
        ASSERT_FALSE(original.empty());
        WriteBytes(file, original);
        log.Clear();

        ASSERT_TRUE(Settings::Open(file));
        const auto aside = folder / "settings.db.corrupt";
        const std::string kept = ReadBytes(aside);
        EXPECT_EQ(kept.size(), original.size());
        EXPECT_TRUE(kept == original) << "the copy moved aside differs from the damaged file";
        EXPECT_TRUE(log.ContainsPart("stored settings file " + file.string()));
        EXPECT_TRUE(log.ContainsPart("moved aside to " + aside.string()));

        Settings::SetInt("Coins", 7);
        Settings::Close();
        ASSERT_TRUE(Settings::Open(file));
        EXPECT_EQ(Settings::GetInt("Coins"), 7);
        Settings::Close();
    }
}

TEST_F(SettingsTest, EarlierAsideCopiesAreNeverOverwritten) {
    const auto file = temp / Settings::DefaultFileName;
    const std::string first = "first broken store", second = "second broken store";
    WriteBytes(file, first);
    ASSERT_TRUE(Settings::Open(file));
    Settings::Close();
    WriteBytes(file, second);
    ASSERT_TRUE(Settings::Open(file));
    EXPECT_EQ(ReadBytes(temp / "settings.db.corrupt"), first);
    EXPECT_EQ(ReadBytes(temp / "settings.db.corrupt.2"), second);
}

TEST_F(SettingsTest, UnreadablePathIsMovedAside) {
    // A folder where the store file should be: cannot be read as a store.
    const auto file = temp / Settings::DefaultFileName;
    std::filesystem::create_directories(file);
    WriteBytes(file / "kept.txt", "kept");
    ASSERT_TRUE(Settings::Open(file));
    EXPECT_EQ(ReadBytes(temp / "settings.db.corrupt" / "kept.txt"), "kept");
    EXPECT_TRUE(log.ContainsPart("stored settings file " + file.string()));
    Settings::SetInt("Coins", 1);
    EXPECT_EQ(Settings::GetInt("Coins"), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

TEST_F(SettingsTest, StoreThatCannotBeCreatedFallsBackToMemory) {
    const auto blocker = temp / "blocker";
    WriteBytes(blocker, "a file where a folder is needed");
    EXPECT_FALSE(Settings::Open(blocker / "settings.db"));
    EXPECT_TRUE(log.ContainsPart("settings are kept in memory only"));
    EXPECT_EQ(ReadBytes(blocker), "a file where a folder is needed");
    Settings::SetInt("Coins", 3);
    EXPECT_EQ(Settings::GetInt("Coins"), 3);
    EXPECT_FALSE(Settings::IsOpen());
}

}  // namespace
