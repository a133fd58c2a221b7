#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tests/kit/AnalyticsTestSupport.h"

namespace kittest {

// The words of the "Ads_Analysis" events in an analytics file, in order.
inline std::vector<std::string> AdWords(const std::filesystem::path& file) {
    std::vector<std::string> words;
    for (const Event& e : Events(file))
        if (e.name == "Ads_Analysis")
            for (const auto& [key, value] : e.params) words.push_back(value.get<std::string>());
    return words;
}

}  // namespace kittest
