#pragma once
#include <string>

namespace engine::ads {

// Why an ad failed to load or to show.
struct AdError {
    static constexpr const char* LoadDomain = "engine.ads.load";
    static constexpr const char* ShowDomain = "engine.ads.show";
    // Load error codes.
    static constexpr int InternalError = 0;
    static constexpr int InvalidRequest = 1;
    static constexpr int NetworkError = 2;
    static constexpr int NoFill = 3;
    // Show error codes.
    static constexpr int AdReused = 1;          // the ad was shown before
    static constexpr int AdNotReady = 2;        // the ad was destroyed
    static constexpr int AdExpired = 4;         // the ad is older than its format's expiry
    static constexpr int AnotherAdShowing = 5;  // a full-screen ad is already on screen

    int code = InternalError;
    std::string message;
    std::string domain = LoadDomain;

    // "Code: 3, Message: No fill., Domain: engine.ads.load"
    std::string ToString() const {
        return "Code: " + std::to_string(code) + ", Message: " + message + ", Domain: " + domain;
    }
};

}  // namespace engine::ads
