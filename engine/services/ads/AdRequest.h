#pragma once
#include <map>
#include <string>
#include <vector>

namespace engine::ads {

// What goes with one ad request; callers usually send an empty one.
struct AdRequest {
    std::vector<std::string> keywords;
    std::map<std::string, std::string> extras;
};

}  // namespace engine::ads
