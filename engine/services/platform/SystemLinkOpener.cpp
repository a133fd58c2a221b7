/*
 * Checks a link, logs and records it, and optionally starts xdg-open for it. OpenUrl does this in
 * order under one mutex, which also covers the launch switch and the child list; a refused link
 * returns before the lock is taken. Finished children are collected on each accepted link and at
 * destruction.
 */
#include "engine/services/platform/SystemLinkOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {
namespace {
// Only text is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

SystemLinkOpener::SystemLinkOpener(bool launchDesktopOpener) : launch(launchDesktopOpener) {}

// Openers still running are not waited for, so destruction does not block on them.
SystemLinkOpener::~SystemLinkOpener() { ReapChildren(); }

std::string SystemLinkOpener::Refusal(std::string_view url) {
    if (url.empty()) return "the link is empty";
    if (std::any_of(url.begin(), url.end(), [](char c) {
            // Without the cast, bytes from 0x80 up would be negative where char is signed and be
            // refused as control characters.
            const auto u = static_cast<unsigned char>(c);
            return u <= 0x20 || u == 0x7F;
        }))
        return "the link contains white space or control characters";
    if (!StartsWithNoCase(url, "market://") && !StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://"))
        return "only market:// and http(s) links are opened";
    return "";
}

bool SystemLinkOpener::OpenUrl(std::string_view url) {
    const std::string text(url);
    if (const std::string why = Refusal(url); !why.empty()) {
        Log::Warning("Refused to open link \"" + text + "\": " + why);
        return false;
    }
    Log::Info("Opening link " + text);
    std::lock_guard lock(mutex);
    opened.push_back(text);
    ReapChildren();
    return launch ? Launch(text) : true;
}

// The caller must hold the mutex, because children is changed here. True means the opener was
// started; its exit status is not looked at.
bool SystemLinkOpener::Launch(const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // argv needs writable char pointers, hence the local copies.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp returns the error number instead of setting errno.
    const int error = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        Log::Error("Link " + url + " could not be handed to xdg-open: " + std::strerror(error));
        return false;
    }
    children.push_back(child);
    return true;
}

// waitpid with WNOHANG gives 0 while a child still runs. A pid (now collected) or -1 (nothing to
// wait for) drops the entry.
void SystemLinkOpener::ReapChildren() {
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                   children.end());
}

std::vector<std::string> SystemLinkOpener::Opened() const {
    std::lock_guard lock(mutex);
    return opened;
}

void SystemLinkOpener::SetLaunchDesktopOpener(bool on) {
    std::lock_guard lock(mutex);
    launch = on;
}

}  // namespace engine
