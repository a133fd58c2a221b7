/*
 * Kills a process in the middle of saving and checks that the stored message list is still one
 * whole save. A forked child writes numbered lists through the handler and sends a byte down a
 * pipe after each, while the parent counts the bytes, kills the child and loads the file itself.
 * The number inside the list tells which save survived. Three rounds share one file, and each goes
 * on from the number the last one left.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Settings.h"
#include "engine/storage/StoredList.h"
#include "game/ClientMessagesHandler.h"
#include "tests/common/TempFolder.h"

namespace {

// With 200 characters of text in each message, 300 messages make a save of more than 60 000
// characters, so a kill can land inside one.
constexpr int kMessages = 300;

// Every message of save number `n` carries n, and the even saves mark every job completed, so a
// list mixed from two saves shows.
std::vector<game::ClientMessage> SaveNumber(int n) {
    std::vector<game::ClientMessage> list(kMessages);
    for (int i = 0; i < kMessages; ++i) {
        auto& m = list[static_cast<size_t>(i)];
        m.clientName = "client " + std::to_string(i) + " of save " + std::to_string(n);
        m.clientMessage = std::string(200, static_cast<char>('a' + n % 26));
        m.bodyCount = n;
        m.isCompleted = n % 2 == 0;
    }
    return list;
}

// Writes save after save through the handler, one byte down `ack` after each, until killed.
[[noreturn]] void Writer(const std::filesystem::path& file, int ack, int first) {
    // The exit codes 3 and 4 turn up in the status the parent prints. _exit ends the child without
    // running the exit handlers it copied from the test process.
    if (!engine::Settings::Open(file)) _exit(3);
    engine::Runtime runtime;
    auto* handler = engine::GameObject::Create("Mail")->AddComponent<game::ClientMessagesHandler>();
    for (int n = first;; ++n) {
        handler->clientMessages = SaveNumber(n);
        // The byte goes out after Save has returned, so each byte the parent reads stands for a
        // finished save.
        handler->Save();
        const char done = 1;
        if (write(ack, &done, 1) != 1) _exit(4);
    }
}

class ClientMessagesStoreTest : public testing::Test {
protected:
    // The destructor body runs before the members are destroyed, so the settings are closed before
    // the folder that holds their file goes away.
    ~ClientMessagesStoreTest() override { engine::Settings::Close(); }
    test::TempFolder folder;
    engine::LogCapture log;
};

TEST_F(ClientMessagesStoreTest, AKillDuringASaveLeavesTheLastWholeList) {
    const auto file = folder / "settings.db";
    int next = 0;  // the first save number of the next writer
    for (int acknowledged : {1, 7, 25}) {
        SCOPED_TRACE("killed after " + std::to_string(acknowledged) + " saves");
        // Closed before the fork, so the child opens the file for itself and inherits no open
        // settings from the parent.
        engine::Settings::Close();
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(pipeEnds[0]);
            Writer(file, pipeEnds[1], next);
        }
        // While the parent kept its own write end open, read would never report the end of the
        // pipe, and a child that stopped early would leave the loop below waiting forever.
        close(pipeEnds[1]);
        int seen = 0;
        char byte;
        while (seen < acknowledged && read(pipeEnds[0], &byte, 1) == 1) ++seen;
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        // Waiting here makes sure the child is gone before the parent opens the same file.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(pipeEnds[0]);
        ASSERT_EQ(seen, acknowledged) << "the writer stopped early with status " << status;
        ASSERT_TRUE(WIFSIGNALED(status));

        ASSERT_TRUE(engine::Settings::Open(file));
        std::string why;
        auto stored = engine::StoredList::Load<game::ClientMessage>("ClientMessages", &why);
        ASSERT_TRUE(stored) << why;
        ASSERT_EQ(stored->size(), static_cast<size_t>(kMessages));
        const int n = stored->front().bodyCount;
        // From save 0 with 7 acknowledged, saves 0 to 6 are finished, so n must be at least 0 + 7
        // - 1 = 6. It may be higher, as the child keeps saving until the kill arrives.
        EXPECT_GE(n, next + acknowledged - 1) << "an acknowledged save was lost";
        // The whole list is rebuilt from the number in its first message, so one entry from
        // another save is enough to fail.
        const auto expected = SaveNumber(n);
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ((*stored)[i].clientName, expected[i].clientName);
            ASSERT_EQ((*stored)[i].clientMessage, expected[i].clientMessage);
            ASSERT_EQ((*stored)[i].isCompleted, expected[i].isCompleted);
        }
        // The next writer starts above every number stored so far, so a list left from this round
        // cannot pass for one of its saves.
        next = n + 1;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "settings.db.corrupt"));
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Texts().front();
}

}  // namespace
