/*
 * Reads the list of pages from a JSON resource and checks its shape. Load fetches the text and
 * Parse judges it; each failure is logged through Problem and gives nothing, while a document
 * without the list keeps the struct's defaults.
 */
#include "kit/WebsiteSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace kit::CorvelindInternetAvailability {
namespace {

void Problem(const std::string& what) {
    engine::Log::Error(std::string("resource ") + WebsiteSettings::ResourceName + ": " + what);
}

}  // namespace

std::optional<WebsiteSettings> WebsiteSettings::Load() {
    std::optional<std::string> text = engine::Resources::LoadText(ResourceName);
    if (!text) {
        Problem("not found under any asset root");
        return std::nullopt;
    }
    return Parse(*text);
}

std::optional<WebsiteSettings> WebsiteSettings::Parse(const std::string& text) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        Problem("not valid JSON");
        return std::nullopt;
    }
    if (!doc.is_object()) {
        Problem("not a JSON object");
        return std::nullopt;
    }
    WebsiteSettings settings;
    auto list = doc.find("websitesToPing");
    // An object without the key, such as {}, is valid and yields the two default sites.
    if (list == doc.end()) return settings;
    if (!list->is_array()) {
        Problem("\"websitesToPing\" is not a list");
        return std::nullopt;
    }
    // The given list replaces the defaults instead of adding to them, so [] yields no sites at
    // all.
    settings.websitesToPing.clear();
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& url = (*list)[i];
        // One wrong entry rejects the whole document: ["a", 5] logs index 1 and returns nothing.
        if (!url.is_string()) {
            Problem("\"websitesToPing\"[" + std::to_string(i) + "] is not a text");
            return std::nullopt;
        }
        settings.websitesToPing.push_back(url.get<std::string>());
    }
    return settings;
}

}  // namespace kit::CorvelindInternetAvailability
