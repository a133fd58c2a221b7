#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonLinesFile;

// Every call a caller made on a simulated service, in order, so a test can assert what was asked.
// Safe from any thread.
class CallLog {
public:
    struct Call {
        std::string name;               // e.g. "InterstitialAd.Load"
        std::vector<std::string> args;  // the arguments as text
        std::string Text() const;       // name(arg1, arg2)
    };

    CallLog();
    ~CallLog();

    void Record(std::string name, std::vector<std::string> args = {});
    // From now on every call is also written to file as one JSON line {"time", "call", "args"},
    // time read from clock (the service's own), so that another process can read what was asked.
    void MirrorTo(const std::filesystem::path& file, std::function<double()> clock);
    std::vector<Call> Calls() const;
    std::vector<Call> CallsNamed(std::string_view name) const;
    std::size_t Count(std::string_view name) const;
    // The texts of all calls, in order (handy in assertion messages).
    std::vector<std::string> Texts() const;
    void Clear();

private:
    mutable std::mutex mutex;
    std::vector<Call> calls;
    std::unique_ptr<JsonLinesFile> mirror;
    std::function<double()> mirrorClock;
};

}  // namespace engine
