#pragma once
#include <string>
#include <vector>

namespace e2e {

struct Outcome {
    int exitCode = -1;
    std::vector<std::string> lines;  // what the program wrote to stdout
    std::vector<std::string> log;    // what it wrote to stderr: the log
};

// A signal sent to the program while it runs, as a person pressing Ctrl-C would.
struct Interrupt {
    // Wall-clock seconds after the program's first line on standard output (its first frame is
    // done by then), so a slow start-up on a busy machine does not eat into the wait.
    double afterSeconds = 1;
    int signal = 2;           // SIGINT
};

// Runs the built program with an argument vector (no shell) and collects its output.
Outcome RunScrubline(std::vector<std::string> args);
Outcome RunScrubline(std::vector<std::string> args, const Interrupt& interrupt);

std::string Joined(const std::vector<std::string>& lines);
// The last line that starts with prefix; empty when none does.
std::string LastWith(const std::vector<std::string>& lines, const std::string& prefix);
// Each wanted line is there, in this order (others may come between); a failure names the first
// one missing.
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted);

}  // namespace e2e
