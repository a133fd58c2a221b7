#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Reads typed members out of a JSON configuration document and collects, instead of throwing,
// what was wrong, each problem naming the member by its path ("formats.banner.fillRate").
// A member that is absent takes its fallback silently; one that is present but wrong takes its
// fallback and adds a problem.
class ConfigReader {
public:
    using Json = nlohmann::json;

    explicit ConfigReader(std::string source) : source(std::move(source)) {}

    // The document in text, or nothing (with a problem naming the parser's complaint).
    std::optional<Json> Parse(std::string_view text);
    // The document in file, or nothing (unreadable file or bad JSON, with a problem).
    std::optional<Json> Load(const std::filesystem::path& file);

    double Number(const Json& object, std::string_view key, double fallback, double min, double max,
                  std::string_view where = "");
    long long Integer(const Json& object, std::string_view key, long long fallback, long long min,
                      long long max, std::string_view where = "");
    bool Bool(const Json& object, std::string_view key, bool fallback, std::string_view where = "");
    std::string Text(const Json& object, std::string_view key, std::string fallback,
                     std::string_view where = "");
    std::vector<std::string> Texts(const Json& object, std::string_view key,
                                   std::vector<std::string> fallback, std::string_view where = "");
    // The member when it is an object; nullptr when absent or not an object (a problem then).
    const Json* Object(const Json& object, std::string_view key, std::string_view where = "");
    // The member when it is an array; nullptr when absent or not an array (a problem then).
    const Json* Array(const Json& object, std::string_view key, std::string_view where = "");
    // One of names (matched exactly); fallback when absent, a problem when it names none.
    int Choice(const Json& object, std::string_view key, const std::vector<std::string_view>& names,
               int fallback, std::string_view where = "");

    void Problem(std::string text) { problems.push_back(std::move(text)); }
    const std::vector<std::string>& Problems() const { return problems; }
    bool Ok() const { return problems.empty(); }
    const std::string& Source() const { return source; }
    // One log line per problem: "<what> <source>: <problem>".
    void LogProblems(std::string_view what) const;

    static std::string Path(std::string_view where, std::string_view key);

private:
    const Json* Member(const Json& object, std::string_view key);
    std::string source;
    std::vector<std::string> problems;
};

}  // namespace engine
