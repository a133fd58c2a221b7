/*
 * Decides where profile files live and turns relative names into paths there. A chosen folder wins
 * over the default, which is worked out anew from the environment on each call. The mutex guards
 * the two remembered paths and is held just to copy or change them, not while folders are created
 * or errors logged.
 */
#include "engine/storage/Profile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::mutex folderMutex;
std::filesystem::path chosenFolder;  // empty: the default
std::filesystem::path reportedFolder;  // the folder whose failure was last logged

// An empty HOME counts as unset; next come the user database entry and then the working directory.
std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return std::filesystem::current_path();
}
}  // namespace

void Profile::SetFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(folderMutex);
    // Made absolute now, so a later change of working directory does not move the profile. Empty
    // stays empty and restores the default.
    chosenFolder = folder.empty() ? folder : std::filesystem::absolute(folder).lexically_normal();
    reportedFolder.clear();
}

std::filesystem::path Profile::DefaultFolder() {
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "scrubline";
    return HomeFolder() / ".local" / "share" / "scrubline";
}

std::filesystem::path Profile::Folder() {
    std::filesystem::path folder;
    {
        std::lock_guard lock(folderMutex);
        folder = chosenFolder;
    }
    if (folder.empty()) folder = DefaultFolder();
    std::error_code error;
    // The error_code form does not throw on a file system failure, and a folder that already
    // exists is no error.
    std::filesystem::create_directories(folder, error);
    if (!error) return folder;
    // Every file of the profile asks for the folder: its failure is told once, not per file.
    bool first;
    {
        std::lock_guard lock(folderMutex);
        first = reportedFolder != folder;
        reportedFolder = folder;
    }
    if (first) Log::Error("profile folder " + folder.string() + " cannot be created: " + error.message());
    // The path is returned even after a failure, so callers meet the error when they use the file.
    return folder;
}

std::filesystem::path Profile::PathOf(std::string_view name) {
    const std::filesystem::path relative(name);
    // Compared part by part: "a/../b" is refused although it stays inside, while "a..b" passes.
    bool climbs = false;
    for (const auto& part : relative)
        if (part == "..") climbs = true;
    if (relative.empty() || relative.is_absolute() || relative.has_root_name() || climbs)
        throw std::invalid_argument("profile file name \"" + std::string(name) +
                                    "\" must be a relative path inside the profile folder");
    return Folder() / relative;
}

}  // namespace engine
