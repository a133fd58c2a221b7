// A seeded mutation loop around one target: the target's entry point is the one libFuzzer calls
// (LLVMFuzzerTestOneInput), so the same target also links against clang's -fsanitize=fuzzer.
//
//   fuzz_<target> [--seconds N] [--seed S] [--max-input-seconds T] SEED_FILE_OR_FOLDER...
//
// Runs each seed, then mutations of them (bit flips, bytes in and out, copied and spliced ranges,
// JSON tokens such as huge numbers, deep nesting and broken strings) until N seconds have passed.
// A run is reproducible from its seed. An input that takes longer than T seconds is a hang: it is
// written to fuzz-hang-<seed>.bin and the driver fails. A crash or a sanitizer report ends the
// process; the input is in fuzz-crash-<seed>.bin, written before each run.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Clock = std::chrono::steady_clock;

const char* const kTokens[] = {
    "{", "}", "[", "]", ",", ":", "\"", "\\", "null", "true", "false", "0", "-0", "1e999", "-1e999", "1e308",
    "1e300", "1e39", "NaN", "-1", "2147483648", "-2147483649", "4294967304", "9223372036854775808",
    "18446744073709551616", "0.5", "\"\\u0000\"", "\"\\ud800\"", "\xff", "\xc3\x28", "{\"list\":[]}",
    "\"template\"", "\"components\"", "\"children\"", "\"type\"", "\"id\"", "\"set\"", "\"list\"",
};

std::vector<std::string> ReadSeeds(int argc, char** argv, int first) {
    namespace fs = std::filesystem;
    std::vector<std::string> seeds;
    auto add = [&](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (int i = first; i < argc; ++i) {
        fs::path p(argv[i]);
        if (fs::is_directory(p)) {
            std::vector<fs::path> files;
            for (auto& e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
            std::sort(files.begin(), files.end());  // the same order on every run
            for (auto& f : files) add(f);
        } else if (fs::is_regular_file(p)) {
            add(p);
        } else {
            std::fprintf(stderr, "fuzz: no seed file or folder %s\n", argv[i]);
        }
    }
    if (seeds.empty()) seeds.emplace_back("{}");
    return seeds;
}

class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : random(seed) {}

    std::string Mutate(const std::string& base, const std::vector<std::string>& seeds) {
        std::string s = base;
        const int rounds = 1 + Below(4);
        for (int r = 0; r < rounds; ++r) Once(s, seeds);
        if (s.size() > kMaxSize) s.resize(kMaxSize);
        return s;
    }

    int Below(int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); }
    std::size_t At(const std::string& s) { return s.empty() ? 0 : random() % (s.size() + 1); }

private:
    static constexpr std::size_t kMaxSize = 1 << 20;

    void Once(std::string& s, const std::vector<std::string>& seeds) {
        switch (Below(9)) {
            case 0:  // flip a bit
                if (!s.empty()) s[random() % s.size()] ^= static_cast<char>(1 << Below(8));
                break;
            case 1:  // a random byte in
                s.insert(At(s), 1, static_cast<char>(Below(256)));
                break;
            case 2: {  // a range out
                if (s.empty()) break;
                std::size_t from = random() % s.size();
                s.erase(from, 1 + random() % std::min<std::size_t>(64, s.size() - from));
                break;
            }
            case 3: {  // a range copied elsewhere
                if (s.empty()) break;
                std::size_t from = random() % s.size();
                std::string piece = s.substr(from, 1 + random() % std::min<std::size_t>(256, s.size() - from));
                s.insert(At(s), piece);
                break;
            }
            case 4: {  // a token in
                const char* token = kTokens[Below(static_cast<int>(std::size(kTokens)))];
                s.insert(At(s), token);
                break;
            }
            case 5: {  // a number replaced by a token
                std::size_t at = s.find_first_of("0123456789", At(s));
                if (at == std::string::npos) break;
                std::size_t end = s.find_first_not_of("0123456789.eE+-", at);
                s.replace(at, (end == std::string::npos ? s.size() : end) - at, kTokens[11 + Below(14)]);
                break;
            }
            case 6: {  // deep nesting
                const int depth = 1 + Below(Below(2) ? 100 : 5000);
                const std::size_t at = At(s);
                const bool array = Below(2);
                std::string open, close;
                for (int i = 0; i < depth; ++i) {
                    open += array ? "[" : "{\"a\":";
                    close += array ? "]" : "}";
                }
                s.insert(at, open + "1" + close);
                break;
            }
            case 7: {  // spliced with another seed
                const std::string& other = seeds[random() % seeds.size()];
                if (other.empty()) break;
                std::size_t from = random() % other.size();
                s = s.substr(0, At(s)) + other.substr(from);
                break;
            }
            default: {  // a string's end moved
                std::size_t at = s.find('"', At(s));
                if (at != std::string::npos) s.erase(at, 1);
                break;
            }
        }
    }

    std::mt19937_64 random;
};

double maxInputSeconds = 10;

void WriteInput(const char* name, const std::string& input) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << input;
}

extern "C" void OnHang(int) {
    // Async-signal-safe: the input is already in the crash file; name it a hang and stop.
    const char text[] = "fuzz: an input ran longer than the limit (a hang); it is in the crash file\n";
    (void)!write(STDERR_FILENO, text, sizeof text - 1);
    _exit(3);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    std::uint64_t seed = 1;
    int first = 1;
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
        const std::string option = argv[first];
        if (first + 1 >= argc) {
            std::fprintf(stderr, "fuzz: %s needs a value\n", option.c_str());
            return 2;
        }
        const char* value = argv[++first];
        if (option == "--seconds") seconds = std::atof(value);
        else if (option == "--seed") seed = std::strtoull(value, nullptr, 10);
        else if (option == "--max-input-seconds") maxInputSeconds = std::atof(value);
        else {
            std::fprintf(stderr, "fuzz: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    const std::vector<std::string> seeds = ReadSeeds(argc, argv, first);
    const std::string crashName = "fuzz-crash-" + std::to_string(seed) + ".bin";
    std::signal(SIGALRM, OnHang);
    Mutator mutator(seed);
    long runs = 0;
    auto runOne = [&](const std::string& input) {
        WriteInput(crashName.c_str(), input);
        alarm(static_cast<unsigned>(maxInputSeconds) + 1);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        alarm(0);
        ++runs;
    };
    const auto start = Clock::now();
    for (const auto& s : seeds) runOne(s);
    std::vector<std::string> pool = seeds;
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        const std::string input = mutator.Mutate(pool[static_cast<std::size_t>(mutator.Below(static_cast<int>(pool.size())))], seeds);
        runOne(input);
        // Some mutants become bases themselves, so mutations pile up over a run.
        if (mutator.Below(16) == 0 && pool.size() < 4096) pool.push_back(input);
    }
    std::remove(crashName.c_str());
    std::printf("fuzz: %ld inputs from %zu seeds in %.1f s (seed %llu), no crash or hang\n", runs, seeds.size(), seconds,
                static_cast<unsigned long long>(seed));
    return 0;
}
