#pragma once
#include <filesystem>
#include <string_view>

namespace engine {

// The per-user folder that keeps what survives runs: the stored settings, analytics files.
class Profile {
public:
    // Uses folder instead of the per-user default (the --profile option); an empty path restores
    // the default. A relative folder is made absolute against the current directory now.
    static void SetFolder(const std::filesystem::path& folder);
    // The folder in use, created on demand; a folder that cannot be created is logged.
    static std::filesystem::path Folder();
    // A file inside the folder. name is relative and may not climb out of the folder
    // (std::invalid_argument otherwise): names are the code's own constants.
    static std::filesystem::path PathOf(std::string_view name);
    // $XDG_DATA_HOME/scrubline when that is an absolute path, else ~/.local/share/scrubline.
    static std::filesystem::path DefaultFolder();
};

}  // namespace engine
