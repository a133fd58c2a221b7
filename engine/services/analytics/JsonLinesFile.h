#pragma once
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// A file that records grow by one JSON document per line. Each Append opens, writes, flushes and
// closes, so a line is complete on disk when Append returns and a deleted file is started again.
// Safe from any thread.
class JsonLinesFile {
public:
    explicit JsonLinesFile(std::filesystem::path file);

    const std::filesystem::path& File() const { return file; }
    // Adds "seq" (1, 2, ... per file object) to record and writes it as one line. False, with the
    // reason in error, when the file cannot be written.
    bool Append(nlohmann::json record, std::string& error);

    // Every line of file that reads as JSON; a line that does not is logged and skipped.
    static std::vector<nlohmann::json> ReadAll(const std::filesystem::path& file);
    // Now as "2024-05-01T12:00:00.123Z".
    static std::string UtcTimestamp();

private:
    std::filesystem::path file;
    std::mutex mutex;
    std::uint64_t nextSequence = 1;
};

}  // namespace engine
