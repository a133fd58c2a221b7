/*
 * Starts the built program as a child process, gathers what it writes to its two output streams
 * and hands both back as lines with the exit code. RunScrubline spawns the child with a pipe on
 * each stream, reads until both pipes reach their end, and only then waits for the process. On the
 * way it can send one signal, timed from the first full line on standard output. The remaining
 * functions search and join the collected lines for the tests. A failed pipe or spawn is recorded
 * as a test failure and returns the default Outcome, with exit code -1.
 */
#include "tests/e2e/ProgramRun.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <sstream>

// POSIX leaves this declaration to the program; passing it on gives the child the test's own
// environment.
extern char** environ;

namespace e2e {
namespace {

// A last line without a newline is kept, and so are empty lines in between: "a\n\nb" gives three
// lines, while empty text gives none.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// A negative wait means no signal: it marks the signal as already sent, so poll waits without a
// time limit.
Outcome RunScrubline(std::vector<std::string> args) { return RunScrubline(std::move(args), Interrupt{-1, 0}); }

Outcome RunScrubline(std::vector<std::string> args, const Interrupt& interrupt) {
    args.insert(args.begin(), SCRUBLINE_BIN);
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must stay unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    Outcome o;
    int out[2], err[2];
    if (pipe(out) != 0) {
        ADD_FAILURE() << "pipe failed";
        return o;
    }
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        ADD_FAILURE() << "pipe failed";
        return o;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    for (int fd : {out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write ends, or the reads below would never see end of file and
    // the loop would not finish.
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        close(out[0]);
        close(err[0]);
        ADD_FAILURE() << "could not start " << SCRUBLINE_BIN << ": error " << rc;
        return o;
    }
    // Both pipes are read side by side, so neither fills up and stalls the program.
    std::string texts[2];
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    char buf[4096];
    std::optional<std::chrono::steady_clock::time_point> started;  // the first line on standard output
    bool signalled = interrupt.afterSeconds < 0;
    while (open > 0) {
        int timeoutMs = -1;
        if (!started && texts[0].find('\n') != std::string::npos) started = std::chrono::steady_clock::now();
        if (!signalled && started) {
            const double left =
                interrupt.afterSeconds - std::chrono::duration<double>(std::chrono::steady_clock::now() - *started).count();
            if (left <= 0) {
                kill(pid, interrupt.signal);
                signalled = true;
            } else {
                // Rounded up by one: with 0.4 ms left the cast gives 0, and poll would spin
                // instead of sleeping.
                timeoutMs = static_cast<int>(left * 1000) + 1;
            }
        }
        if (poll(fds, 2, timeoutMs) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A finished pipe has fd -1, which poll ignores. A hang-up still leads to a read,
            // since buffered text may remain before the end.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            texts[i].append(buf, static_cast<size_t>(n));
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gets 128 plus its number, as in a shell: SIGINT (2) gives 130.
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.lines = SplitLines(texts[0]);
    o.log = SplitLines(texts[1]);
    return o;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines) s += l + "\n";
    return s;
}

std::string LastWith(const std::vector<std::string>& lines, const std::string& prefix) {
    std::string found;
    for (auto& l : lines)
        if (l.rfind(prefix, 0) == 0) found = l;
    return found;
}

// The search resumes after each match, so a line wanted twice must occur twice.
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    size_t at = 0;
    for (const auto& want : wanted) {
        while (at < lines.size() && lines[at] != want) ++at;
        EXPECT_LT(at, lines.size()) << "missing, or out of order: \"" << want << "\"\n" << Joined(lines);
        if (at == lines.size()) break;
        ++at;
    }
}

}  // namespace e2e
