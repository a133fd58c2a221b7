/*
 * Looks members up in a parsed JSON document and checks their type, and for numbers their range,
 * before handing them out. The typed getters share one lookup, Member, which decides what counts
 * as absent; a value that fails its check goes through Problem into a list that grows until
 * LogProblems or the caller reads it. A reader can therefore go through a whole document and
 * report its mistakes together.
 */
#include "engine/services/ConfigReader.h"

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {

// A top-level member has no prefix: key "rate" alone gives "rate", and under "ads" it gives
// "ads.rate".
std::string ConfigReader::Path(std::string_view where, std::string_view key) {
    if (where.empty()) return std::string(key);
    return std::string(where) + "." + std::string(key);
}

// Accepts any JSON value at the top, a bare number or list included; Load is where an object is
// demanded.
std::optional<ConfigReader::Json> ConfigReader::Parse(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        Problem(std::string("not valid JSON: ") + e.what());
        return std::nullopt;
    }
}

std::optional<ConfigReader::Json> ConfigReader::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Problem("cannot be read");
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto document = Parse(text.str());
    if (document && !document->is_object()) {
        Problem("must hold one JSON object");
        return std::nullopt;
    }
    // May be empty here, in which case Parse has already added the problem.
    return document;
}

// An explicit null counts as absent, and so does any member of something that is not an object, so
// neither adds a problem. The pointer leads into the caller's document and is good only while that
// document lives unchanged.
const ConfigReader::Json* ConfigReader::Member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

double ConfigReader::Number(const Json& object, std::string_view key, double fallback, double min,
                            double max, std::string_view where) {
    const Json* value = Member(object, key);
    if (!value) return fallback;
    if (!value->is_number()) {
        Problem(Path(where, key) + " must be a number");
        return fallback;
    }
    const double number = value->get<double>();
    // Both bounds are allowed values. With 0 to 1, a 1 is returned while 1.5 adds a problem and
    // gives the fallback, which is itself not checked against the range.
    if (number < min || number > max) {
        std::ostringstream text;
        text << Path(where, key) << " must be from " << min << " to " << max << ", not " << number;
        Problem(text.str());
        return fallback;
    }
    return number;
}

long long ConfigReader::Integer(const Json& object, std::string_view key, long long fallback,
                                long long min, long long max, std::string_view where) {
    const Json* value = Member(object, key);
    if (!value) return fallback;
    // Goes by how the number is written: 3 passes, 3.0 is stored as floating point and is refused.
    if (!value->is_number_integer()) {
        Problem(Path(where, key) + " must be a whole number");
        return fallback;
    }
    // Compared as unsigned before the conversion, since a value beyond long long would wrap:
    // 18446744073709551615 would turn into -1 and could pass a range that includes it.
    const bool huge = value->is_number_unsigned() &&
                      value->get<unsigned long long>() > static_cast<unsigned long long>(max);
    const long long number = huge ? max : value->get<long long>();
    if (huge) {
        Problem(Path(where, key) + " must be from " + std::to_string(min) + " to " + std::to_string(max));
        return fallback;
    }
    if (number < min || number > max) {
        Problem(Path(where, key) + " must be from " + std::to_string(min) + " to " + std::to_string(max));
        return fallback;
    }
    return number;
}

bool ConfigReader::Bool(const Json& object, std::string_view key, bool fallback, std::string_view where) {
    const Json* value = Member(object, key);
    if (!value) return fallback;
    // No conversion is made, so 1 or "true" is a problem rather than true.
    if (!value->is_boolean()) {
        Problem(Path(where, key) + " must be true or false");
        return fallback;
    }
    return value->get<bool>();
}

std::string ConfigReader::Text(const Json& object, std::string_view key, std::string fallback,
                               std::string_view where) {
    const Json* value = Member(object, key);
    if (!value) return fallback;
    if (!value->is_string()) {
        Problem(Path(where, key) + " must be a text");
        return fallback;
    }
    // An empty text is a value like any other and does not bring in the fallback.
    return value->get<std::string>();
}

std::vector<std::string> ConfigReader::Texts(const Json& object, std::string_view key,
                                             std::vector<std::string> fallback, std::string_view where) {
    const Json* value = Member(object, key);
    if (!value) return fallback;
    if (!value->is_array()) {
        Problem(Path(where, key) + " must be a list of texts");
        return fallback;
    }
    std::vector<std::string> texts;
    for (const auto& item : *value) {
        if (!item.is_string()) {
            Problem(Path(where, key) + " must be a list of texts");
            // One wrong item discards the whole list, so the caller gets either the configured
            // texts or the fallback, not a mixture. An empty list is valid and comes back empty.
            return fallback;
        }
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

const ConfigReader::Json* ConfigReader::Object(const Json& object, std::string_view key, std::string_view where) {
    const Json* value = Member(object, key);
    if (!value) return nullptr;
    if (!value->is_object()) {
        Problem(Path(where, key) + " must be an object");
        return nullptr;
    }
    // Points into the document passed in, so nested members can be read from it with the getters,
    // giving the longer path as where.
    return value;
}

const ConfigReader::Json* ConfigReader::Array(const Json& object, std::string_view key, std::string_view where) {
    const Json* value = Member(object, key);
    if (!value) return nullptr;
    if (!value->is_array()) {
        Problem(Path(where, key) + " must be a list");
        return nullptr;
    }
    return value;
}

// The result is a position in names, so their order must agree with what the caller makes of the
// number: with "low" and "high", the text "high" gives 1. The fallback is returned as given, even
// if it is no valid position.
int ConfigReader::Choice(const Json& object, std::string_view key, const std::vector<std::string_view>& names,
                         int fallback, std::string_view where) {
    const Json* value = Member(object, key);
    if (!value) return fallback;
    if (value->is_string()) {
        const std::string text = value->get<std::string>();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == text) return static_cast<int>(i);
    }
    // Reached both by a text that matches no name and by a value that is not a text, so the two
    // share one message.
    std::string allowed;
    for (std::size_t i = 0; i < names.size(); ++i) allowed += (i ? ", " : "") + std::string(names[i]);
    Problem(Path(where, key) + " must be one of " + allowed);
    return fallback;
}

// Leaves the list as it is, so Ok still reports false afterwards and a second call logs the same
// lines again.
void ConfigReader::LogProblems(std::string_view what) const {
    for (const auto& problem : problems) Log::Error(std::string(what) + " " + source + ": " + problem);
}

}  // namespace engine
