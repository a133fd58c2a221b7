/*
 * Checks the settings store: typed values read from memory and written through to an SQLite file.
 * Settings is one store for the whole process, so the fixture closes it before and after each
 * test, and tests reopen the file to tell what was saved from what was only in memory. Damaged
 * files are expected to be moved aside and replaced, while files that are merely blocked must stay
 * untouched. Kills and missing permissions are played out in forked children, whose exit status or
 * signal the parent checks.
 */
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

// A file that is missing or cannot be opened reads as an empty string, so callers that need
// content check for that themselves.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the function returns.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Settings::Close(); }
    // Runs before the temp member is destroyed, so the store is closed while its folder still
    // exists.
    void TearDown() override { Settings::Close(); }

    // The profile folder is not made here; Open has to create it on the way to the file.
    std::filesystem::path StoreFile() const { return temp / "profile" / Settings::DefaultFileName; }

    test::TempFolder temp;
    engine::LogCapture log;
};

// Each round trip runs on the in-memory store and on a file store that is closed and reopened
// between writing and reading.
class SettingsRoundTrip : public SettingsTest, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter is true for the file store. With false nothing is opened, and the closed
    // Settings works as the in-memory store.
    void Begin() {
        if (GetParam()) {
            ASSERT_TRUE(Settings::Open(StoreFile()));
        }
    }
    void Reopen() {
        // Closing would empty the in-memory store, so that variant reads back without a break.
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
    // The explicit lengths 12 and 14 carry the text past its inner NUL; built from the bare
    // literal, the strings would end at that NUL. The SQL-like texts must come back as plain data.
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
    // Kept out of the table above because NaN never equals itself, so EXPECT_EQ would fail even on
    // a correct round trip.
    Settings::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    Reopen();

    // The defaults 7, 7.0f and "default" are not among the stored values, so a lost key cannot
    // pass for a kept one.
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
    // A key holds one value of one kind: after the float replaced the text, reading it as a string
    // finds nothing and gives the default.
    EXPECT_EQ(Settings::GetString("changed", "was text"), "was text");
}

// The generator names the two variants File and Memory in the test output instead of numbering
// them.
INSTANTIATE_TEST_SUITE_P(Stores, SettingsRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

// Kinds are not converted on reading: the int 5 does not widen to 5.0f, and the text "12" is not
// parsed as a number.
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
    // Deleting a key that does not exist is harmless, and the empty log at the end shows it is not
    // reported either.
    Settings::DeleteKey("never-set");
    Settings::Close();
    ASSERT_TRUE(Settings::Open(StoreFile()));
    EXPECT_FALSE(Settings::HasKey("a"));
    EXPECT_EQ(Settings::GetInt("a", -1), -1);
    EXPECT_EQ(Settings::GetInt("b"), 2);
    // Followed by a second close and reopen, because a check in the same session could not tell
    // whether the file itself was emptied.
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
    // Opening loads the file's values and does not merge what was set in memory before: the 99 is
    // dropped and the saved 10 comes back.
    EXPECT_EQ(Settings::GetInt("Coins"), 10);
}

TEST_F(SettingsTest, ValuesSetBeforeAKillSurviveIt) {
    const auto file = StoreFile();
    // No store is open at this point, so the child makes its own SQLite connection; one must not
    // be carried across a fork.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // No Save, no Close: the process dies right after the last Set returns.
        if (!Settings::Open(file)) _exit(3);
        for (int i = 0; i < 50; ++i) Settings::SetInt("level" + std::to_string(i), i * i);
        Settings::SetFloat("MusicLevel", 0.25f);
        Settings::SetString("ClientMessages", "[1,2,3]");
        // SIGKILL cannot be caught, so no destructor or exit handler gets a chance to write
        // anything late.
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A normal exit means the child never reached the kill; status 3 says the store could not be
    // opened.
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
    // 200 texts of 100 characters come to at least 20,000 bytes, so a cut at 6000 bytes falls well
    // inside the store.
    for (int i = 0; i < 200; ++i) Settings::SetString("padding" + std::to_string(i), std::string(100, 'x'));
    // Closed before reading, so that the bytes are those of a finished store and not of one still
    // in use.
    Settings::Close();
    std::string bytes = ReadBytes(file);
    std::filesystem::remove(file);
    return bytes;
}

// A valid SQLite database whose settings table has the columns name and amount, where the store
// works with key and value. It can be opened as a database, so only a look at the table shows that
// it does not fit.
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

// A way to spoil a store. The function returns the file's content and may use the scratch path to
// build it, leaving no file there.
struct DamagedStore {
    const char* name;
    std::string (*bytes)(const std::filesystem::path& scratch);
};

// The length 31 takes in the literal's closing NUL. The second entry is the 16-byte SQLite header
// text plus 4080 filler bytes, 4096 in all, so it passes a look at the header but not at what
// follows.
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
        // A new folder for each case keeps the plain .corrupt name free; in a shared one the
        // second case would get a numbered name.
        test::TempFolder folder;
        const auto file = folder / Settings::DefaultFileName;
        const std::string original = damaged.bytes(folder / "scratch.db");
        ASSERT_FALSE(original.empty());
        WriteBytes(file, original);
        // Building the damaged bytes may itself open and close a store, so the log is emptied to
        // hold only what the Open below reports.
        log.Clear();

        ASSERT_TRUE(Settings::Open(file));
        const auto aside = folder / "settings.db.corrupt";
        const std::string kept = ReadBytes(aside);
        EXPECT_EQ(kept.size(), original.size());
        // Compared as a bool, so a mismatch prints the message and not thousands of raw bytes.
        EXPECT_TRUE(kept == original) << "the copy moved aside differs from the damaged file";
        EXPECT_TRUE(log.ContainsPart("stored settings file " + file.string()));
        EXPECT_TRUE(log.ContainsPart("moved aside to " + aside.string()));

        // The replacement must be a working store, not just an open one, so a value is saved and
        // read back after reopening.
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
    // The first Open started a new store at this path; it has to be closed before the file is
    // overwritten with the second broken content.
    Settings::Close();
    WriteBytes(file, second);
    ASSERT_TRUE(Settings::Open(file));
    EXPECT_EQ(ReadBytes(temp / "settings.db.corrupt"), first);
    EXPECT_EQ(ReadBytes(temp / "settings.db.corrupt.2"), second);
}

TEST_F(SettingsTest, AFolderInTheStoresPlaceIsLeftAloneAndNamed) {
    // Not a damaged store: nothing is moved aside and no store is started over it.
    const auto file = temp / Settings::DefaultFileName;
    // A folder at the store's own path makes opening fail without there being any damaged store to
    // rescue.
    std::filesystem::create_directories(file);
    WriteBytes(file / "kept.txt", "kept");
    EXPECT_FALSE(Settings::Open(file));
    EXPECT_EQ(ReadBytes(file / "kept.txt"), "kept");
    EXPECT_FALSE(std::filesystem::exists(temp / "settings.db.corrupt"));
    EXPECT_TRUE(log.ContainsPart("stored settings file " + file.string()));
    EXPECT_TRUE(log.ContainsPart("it is left as it is"));
    // A failed Open alone loses nothing. The flag turns true with the first change that cannot be
    // saved, while the value itself is still readable from memory.
    EXPECT_FALSE(Settings::ChangesLost());
    Settings::SetInt("Coins", 1);
    EXPECT_EQ(Settings::GetInt("Coins"), 1);
    EXPECT_TRUE(Settings::ChangesLost()) << "the run could not save";
}

// Runs body as an unprivileged user in a child process (permissions do not hold for root); the
// child's own failures are reported by GoogleTest in the child and fail the test here.
template <class Body>
void AsUnprivileged(Body body) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The group is dropped first, since after setuid the process would no longer have the
        // right to change it. A process that is not root runs the body as it is.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(5);
        body();
        // _exit ends the child here; returning would let it carry on with the rest of the test
        // program alongside the parent.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the checks in the unprivileged child failed (5: could not drop privileges)";
}

// The file and folder permissions are put on a finished store. The readable flag is also what Open
// is expected to return, so a store that can be read but not written still opens.
struct Blocked {
    const char* name;
    std::filesystem::perms file, folder;
    bool readable;  // the store's values can still be read
};

class SettingsBlocked : public SettingsTest, public ::testing::WithParamInterface<Blocked> {};

// A store that cannot be opened for a reason other than damage keeps the player's progress: it is
// read when it can be, never moved aside or replaced, and nothing that cannot be saved claims to be.
TEST_P(SettingsBlocked, IsReadWhereItCanBeAndNeverReplaced) {
    const Blocked& c = GetParam();
    AsUnprivileged([&] {
        namespace fs = std::filesystem;
        test::TempFolder own;  // made by the unprivileged user
        const auto folder = own / "profile";
        const auto file = folder / Settings::DefaultFileName;
        ASSERT_TRUE(Settings::Open(file));
        Settings::SetInt("Coins", 250);
        Settings::SetString("ClientMessages", "progress");
        Settings::Close();
        // Taken after Close and before the permissions change, as the reference for showing that
        // the blocked run altered no byte.
        const std::string before = ReadBytes(file);
        fs::permissions(file, c.file);
        fs::permissions(folder, c.folder);
        log.Clear();

        EXPECT_EQ(Settings::Open(file), c.readable);
        EXPECT_EQ(Settings::GetInt("Coins"), c.readable ? 250 : 0);
        EXPECT_EQ(Settings::GetString("ClientMessages"), c.readable ? "progress" : "");
        EXPECT_FALSE(Settings::IsWritable());
        EXPECT_TRUE(log.ContainsPart("stored settings file " + file.string())) << testing::PrintToString(log.Texts());
        // Two different messages: a readable store warns that this run's changes are not saved, an
        // unreadable one that the file is left alone.
        EXPECT_TRUE(log.ContainsPart(c.readable ? "but nothing is saved this run" : "it is left as it is"));
        Settings::SetInt("Coins", 350);
        EXPECT_EQ(Settings::GetInt("Coins"), 350) << "the run goes on with the change in memory";
        EXPECT_TRUE(Settings::ChangesLost());
        Settings::Close();

        // Permissions come back before the checks, because the case without any on the file could
        // not be read or reopened otherwise.
        fs::permissions(folder, fs::perms::owner_all);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(ReadBytes(file), before) << "the store is not touched";
        for (const auto& e : fs::directory_iterator(folder))
            EXPECT_EQ(e.path().filename().string().find(".corrupt"), std::string::npos) << e.path();
        ASSERT_TRUE(Settings::Open(file));
        // The 350 lived only in the blocked run's memory, so the next run finds the saved 250.
        EXPECT_EQ(Settings::GetInt("Coins"), 250);
        Settings::Close();
    });
}

using P = std::filesystem::perms;
// In a folder without write permission the file itself may be writable, yet SQLite cannot create
// its journal files beside it, so that case counts as read-only too. The folder keeps its execute
// bit, without which the file could not be reached at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsBlocked,
    ::testing::Values(Blocked{"ReadOnlyFile", P::owner_read, P::owner_all, true},
                      Blocked{"ReadOnlyFolder", P::owner_read | P::owner_write, P::owner_read | P::owner_exec, true},
                      Blocked{"ReadOnlyFileAndFolder", P::owner_read, P::owner_read | P::owner_exec, true},
                      Blocked{"NoPermissionsOnTheFile", P::none, P::owner_all, false}),
    [](const ::testing::TestParamInfo<Blocked>& info) { return std::string(info.param.name); });

// Reads come from memory: a change another program makes to the file meanwhile is not seen until
// the store is opened again, and the HUD's per-frame reads cost no query.
TEST_F(SettingsTest, ReadsComeFromMemoryAndChangesAreWrittenThrough) {
    const auto file = StoreFile();
    ASSERT_TRUE(Settings::Open(file));
    Settings::SetInt("Coins", 5);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // A second connection can write while Settings has the file open, so the store must not keep
    // it locked between changes.
    ASSERT_EQ(sqlite3_exec(other, "UPDATE settings SET value = 9 WHERE key = 'Coins'", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(Settings::GetInt("Coins"), 5);
    // Written through: the other connection sees our next change at once.
    Settings::SetInt("Gems", 2);
    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT value FROM settings WHERE key = 'Gems'", -1, &query, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(query, 0), 2);
    // The statement is finalized first; sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(query);
    sqlite3_close(other);
    Settings::Close();
    ASSERT_TRUE(Settings::Open(file));
    // The other program's 9 outlived both the change to Gems and the Close, so a Set writes its
    // own key and the remembered 5 is not written back.
    EXPECT_EQ(Settings::GetInt("Coins"), 9);
}

TEST_F(SettingsTest, ARenamedKeyKeepsItsKindAndValueAcrossRuns) {
    ASSERT_TRUE(Settings::Open(StoreFile()));
    Settings::SetFloat("old", 0.5f);
    Settings::SetInt("taken", 1);
    // A rename never overwrites: it fails when the new name is taken or the old one is missing,
    // and both keys stay as they were, as the checks after reopening confirm.
    EXPECT_FALSE(Settings::RenameKey("old", "taken"));
    EXPECT_FALSE(Settings::RenameKey("missing", "new"));
    EXPECT_TRUE(Settings::RenameKey("old", "new"));
    Settings::Close();
    ASSERT_TRUE(Settings::Open(StoreFile()));
    EXPECT_FALSE(Settings::HasKey("old"));
    EXPECT_EQ(Settings::GetFloat("new"), 0.5f);
    EXPECT_EQ(Settings::GetInt("taken"), 1);
}

// A writer killed at any moment leaves every acknowledged change in the store, whole.
TEST_F(SettingsTest, AWriterKilledMidStreamLeavesEveryAcknowledgedChange) {
    const auto file = StoreFile();
    // Kills the writer after different amounts of work, from its first change to a few hundred.
    for (int acknowledged : {1, 40, 300}) {
        SCOPED_TRACE(acknowledged);
        // Closed before the fork so the child inherits no open store.
        Settings::Close();
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(ends[0]);
            if (!Settings::Open(file)) _exit(3);
            // Runs until the parent kills it. The text grows with n up to 699 filler characters
            // before starting over; for n = 3 it is "xxx3", so the text tells which change it
            // belongs to.
            for (int n = 1;; ++n) {
                Settings::SetInt("counter", n);
                Settings::SetString("text", std::string(static_cast<size_t>(n % 700), 'x') + std::to_string(n));
                const char done = 1;
                // One byte goes out only after both Sets have returned, so each byte the parent
                // reads stands for a change that must survive.
                if (write(ends[1], &done, 1) != 1) _exit(4);
            }
        }
        // The parent gives up its copy of the write end; with it open, read would wait forever if
        // the child died early instead of reporting the end.
        close(ends[1]);
        int seen = 0;
        char byte;
        while (seen < acknowledged && read(ends[0], &byte, 1) == 1) ++seen;
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(ends[0]);
        // Checked only after the child has been killed and reaped, so a failure here leaves no
        // process behind.
        ASSERT_EQ(seen, acknowledged);
        ASSERT_TRUE(Settings::Open(file));
        const int counter = Settings::GetInt("counter");
        // The child keeps writing until the signal lands, so the counter may be ahead of the bytes
        // read but never behind them.
        EXPECT_GE(counter, acknowledged);
        const std::string text = Settings::GetString("text");
        // The text is from the counter's change or the one just before it, never torn.
        const bool matches = text == std::string(static_cast<size_t>(counter % 700), 'x') + std::to_string(counter) ||
                             text == std::string(static_cast<size_t>((counter - 1) % 700), 'x') + std::to_string(counter - 1);
        // The counter is written first. A kill between the two Sets of n = 41 leaves counter 41
        // with the text of 40, which is why the previous change is accepted as well.
        EXPECT_TRUE(matches) << counter << " / " << text.size();
        // Empties the store for the next round, whose checks could otherwise be met by values left
        // over from this one.
        Settings::DeleteAll();
        Settings::Close();
    }
}

TEST_F(SettingsTest, StoreThatCannotBeCreatedFallsBackToMemory) {
    const auto blocker = temp / "blocker";
    WriteBytes(blocker, "a file where a folder is needed");
    // The parent of the store path is a file, so no folder can be made there. Open reports
    // failure, but Settings goes on working in memory and leaves the blocking file as it was.
    EXPECT_FALSE(Settings::Open(blocker / "settings.db"));
    EXPECT_TRUE(log.ContainsPart("settings are kept in memory only"));
    EXPECT_EQ(ReadBytes(blocker), "a file where a folder is needed");
    Settings::SetInt("Coins", 3);
    EXPECT_EQ(Settings::GetInt("Coins"), 3);
    EXPECT_FALSE(Settings::IsOpen());
}

}  // namespace
