/*
 * Reads configuration text as a switch by trimming, lowercasing and looking it up in two fixed
 * word lists.
 */
#include "engine/remote/RemoteValue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "engine/core/Log.h"

namespace engine {

bool RemoteValue::AsBool() const {
    if (!present) return false;
    std::string word;
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of only blanks skips this and leaves the word empty, which counts as false without a
    // warning; " Yes\n" becomes "Yes".
    if (first != std::string::npos) word = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    // The unsigned char parameter matters: tolower is undefined for negative char values.
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::array<std::string_view, 6> yes = {"true", "t", "yes", "y", "on", "1"};
    static constexpr std::array<std::string_view, 7> no = {"", "false", "f", "no", "n", "off", "0"};
    if (std::find(yes.begin(), yes.end(), word) != yes.end()) return true;
    if (std::find(no.begin(), no.end(), word) == no.end())
        Log::Warning("remote value \"" + key + "\" is \"" + text + "\", not a boolean; read as false");
    return false;
}

}  // namespace engine
