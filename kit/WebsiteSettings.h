#pragma once
#include <optional>
#include <string>
#include <vector>

namespace kit::CorvelindInternetAvailability {

// The web pages an internet check fetches, read from the resource "WebsiteSettingsData":
// {"websitesToPing": ["https://...", "http://..."]}.
struct WebsiteSettings {
    static constexpr const char* ResourceName = "WebsiteSettingsData";

    std::vector<std::string> websitesToPing{DefaultHttpsSite, DefaultHttpSite};

    static constexpr const char* DefaultHttpsSite = "https://www.google.com/";
    static constexpr const char* DefaultHttpSite = "http://www.bing.com/";

    // The resource as it stands now; nothing, with a log line naming the problem, when it is
    // missing or not such a document.
    static std::optional<WebsiteSettings> Load();
    static std::optional<WebsiteSettings> Parse(const std::string& text);
};

}  // namespace kit::CorvelindInternetAvailability
