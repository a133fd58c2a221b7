/*
 * Appends numbered JSON records to a file and reads such files back. One mutex is held through the
 * whole of Append, so lines from different threads do not mix and stand in the order of their
 * numbers.
 */
#include "engine/services/analytics/JsonLinesFile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#include "engine/core/Log.h"

namespace engine {

JsonLinesFile::JsonLinesFile(std::filesystem::path file) : file(std::move(file)) {}

bool JsonLinesFile::Append(nlohmann::json record, std::string& error) {
    std::lock_guard lock(mutex);
    // Replaces a "seq" the caller may have set.
    record["seq"] = nextSequence;
    // Invalid UTF-8 in a caller's text is replaced rather than failing the whole record.
    const std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // A failure here is ignored because opening the file then fails too and supplies the reason.
    std::error_code ignored;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    std::FILE* out = std::fopen(file.c_str(), "ab");
    if (!out) {
        error = file.string() + " cannot be opened: " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size() && std::fflush(out) == 0;
    // Taken before fclose, which may change errno, so a failed write keeps its own reason.
    const int writeErrno = errno;
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        error = file.string() + " cannot be written: " + std::strerror(writeErrno);
        return false;
    }
    // Advances only after success: if record 5 fails, the next one written is number 5 again.
    ++nextSequence;
    return true;
}

// A file that cannot be opened gives an empty list.
std::vector<nlohmann::json> JsonLinesFile::ReadAll(const std::filesystem::path& file) {
    std::vector<nlohmann::json> records;
    std::ifstream in(file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Empty lines count too, so a logged number matches the line in the file.
        ++number;
        if (line.empty()) continue;
        try {
            records.push_back(nlohmann::json::parse(line));
        } catch (const nlohmann::json::parse_error& e) {
            Log::Error(file.string() + " line " + std::to_string(number) + " is not JSON: " + e.what());
        }
    }
    return records;
}

std::string JsonLinesFile::UtcTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder is the part below one second: 1714564800123 gives 123.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 4 print as 2024-05.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

}  // namespace engine
