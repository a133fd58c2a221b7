#pragma once
#include <string>
#include <vector>

namespace e2e {

struct Outcome {
    int exitCode = -1;
    std::vector<std::string> lines;  // what the program wrote to stdout
    std::vector<std::string> log;    // what it wrote to stderr: the log
};

// Runs the built program with an argument vector (no shell) and collects its output.
Outcome RunScrubline(std::vector<std::string> args);

std::string Joined(const std::vector<std::string>& lines);
// The last line that starts with prefix; empty when none does.
std::string LastWith(const std::vector<std::string>& lines, const std::string& prefix);
// Each wanted line is there, in this order (others may come between); a failure names the first
// one missing.
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted);

}  // namespace e2e
