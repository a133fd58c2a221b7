#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/common/TempFolder.h"

namespace servicestest {

// A file of the project's assets (SCRUBLINE_ASSETS, else ./assets).
inline std::filesystem::path Asset(const std::string& relative) {
    const char* root = std::getenv("SCRUBLINE_ASSETS");
    return std::filesystem::path(root && *root ? root : "assets") / relative;
}

using TempFolder = test::TempFolder;

}  // namespace servicestest
