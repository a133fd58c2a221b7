#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/ads/AdError.h"
#include "engine/services/ads/AdFormat.h"
#include "engine/services/ads/PaidPrecision.h"

namespace engine::ads {

// How the simulated ads SDK behaves: read from assets/services/ads_sdk.json. The JSON members are
// the field names below ("formats" holds one object per AdFormatKey; a format's "paid" takes
// "valueMicros" or "minMicros"/"maxMicros", "currency" and "precision"; "showError" and
// "offlineError" are {"code", "message"}). All times are real seconds. A member that is absent
// keeps the default below; one that is wrong is logged ("ads SDK configuration <file>: <member>
// ...") and keeps its default too.
struct AdsSdkConfig {
    struct Adapter {
        std::string className;
        bool ready = true;
        std::string description = "Ready.";
        int latencyMillis = 0;
    };
    struct LoadError {
        int code = AdError::NoFill;
        std::string message = "No fill.";
        double weight = 1;  // share among the format's load errors
    };
    struct Paid {
        std::int64_t minMicros = 1000;   // each impression's value is drawn from min..max
        std::int64_t maxMicros = 1000;
        std::string currencyCode = "USD";
        PaidPrecision precision = PaidPrecision::Precise;
    };
    struct RewardItem {
        std::string type = "Reward";
        double amount = 1;
        double afterSeconds = 4;  // after the ad opens; may lie past displaySeconds
        double rate = 1;          // share of shows whose user earns it (0..1)
    };
    struct Format {
        double fillRate = 1;             // share of loads that fill (0..1)
        double loadLatencySeconds = 0.5;
        std::vector<LoadError> loadErrors{LoadError{}};  // what an unfilled load fails with
        double showLatencySeconds = 0.05;  // from Show to opened (or to the show failure)
        double showFailureRate = 0;        // share of shows that fail (0..1)
        int showErrorCode = AdError::InternalError;
        std::string showErrorMessage = "Internal error.";
        double displaySeconds = 5;         // on screen until it closes; negative: until CloseAdOnScreen
        double expirySeconds = 3600;       // after the load; then it cannot be shown
        double clickRate = 0;              // share of impressions the user taps (0..1)
        double clickAfterSeconds = 1;
        Paid paid;
        std::vector<std::string> adapters;  // who serves fills, in turn; empty: the first adapter
        RewardItem reward;                  // rewarded formats
        double refreshSeconds = 0;          // banners: reload while shown; 0: never
        // Results a real SDK gives now and then, each a share of the loads that fill (0..1, drawn
        // in this order; together at most 1): a result with neither an ad nor an error, an ad
        // together with an error, an ad without response information. Banners know only the last.
        double emptyResultRate = 0;
        double adWithErrorRate = 0;
        double noResponseInfoRate = 0;
    };
    struct Screen {
        int widthPixels = 1280;
        int heightPixels = 720;
        float dpi = 320;
    };

    std::uint64_t seed = 1;  // the same seed and calls give the same outcomes
    double initializeLatencySeconds = 0.3;
    std::vector<Adapter> adapters;                 // the status map's adapters
    std::array<std::string, 8> mediationAdapters;  // the class names of networks 1 to 8
    int offlineErrorCode = AdError::NetworkError;
    std::string offlineErrorMessage = "Network error.";
    Screen screen;
    std::array<Format, AdFormatCount> formats;

    Format& Of(AdFormat format) { return formats[static_cast<std::size_t>(format)]; }
    const Format& Of(AdFormat format) const { return formats[static_cast<std::size_t>(format)]; }

    // The built-in behaviour: every format fills after 0.5 s, a neutral adapter set.
    static AdsSdkConfig Default();
    // The configuration in file over the defaults; a file that cannot be read gives the defaults.
    static AdsSdkConfig Load(const std::filesystem::path& file);
    // The same for a document in text; source names it in the log lines.
    static AdsSdkConfig Parse(std::string_view text, std::string_view source);
};

}  // namespace engine::ads
