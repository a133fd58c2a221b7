/*
 * Builds a consent configuration from a JSON file or text, starting from the defaults. Load and
 * Parse both pass a readable document to Read, which hands each member's current value to the
 * reader as its fallback, and both log the collected problems once at the end. A document that
 * cannot be read leaves the defaults untouched.
 */
#include "engine/services/consent/ConsentConfig.h"

#include "engine/services/ConfigReader.h"

namespace engine::consent {
namespace {
// Upper limit for the delays, in seconds; it is finite and amounts to roughly 31 years.
constexpr double Forever = 1e9;

// Absent, null and non-object members all give the fallback. An object gives an error even when it
// is empty: {} becomes InternalError with the stock message.
std::optional<FormError> ReadError(ConfigReader& r, const nlohmann::json& json, std::string_view key,
                                   std::optional<FormError> fallback) {
    if (!json.contains(key) || json[std::string(key)].is_null()) return fallback;
    const auto* error = r.Object(json, key);
    if (!error) return fallback;
    FormError e;
    e.errorCode = static_cast<int>(r.Integer(*error, "code", FormError::InternalError, 0, 1000, key));
    e.message = r.Text(*error, "message", "Consent SDK error.", key);
    return e;
}

ConsentConfig Read(ConfigReader& r, const nlohmann::json& json) {
    ConsentConfig c;
    c.deviceHashedId = r.Text(json, "deviceHashedId", c.deviceHashedId);
    // The chosen name's position is cast to the enum, so the names must stand in the order of its
    // values: "NotEEA" is second and gives 1. The same holds for the two other choices below.
    c.region = static_cast<ConsentConfig::Region>(r.Choice(json, "region", {"EEA", "NotEEA"}, static_cast<int>(c.region)));
    c.previousStatus = static_cast<ConsentState>(r.Choice(json, "previousStatus",
                                                          {"Unknown", "NotRequired", "Required", "Obtained"},
                                                          static_cast<int>(c.previousStatus)));
    c.formConfigured = r.Bool(json, "formConfigured", c.formConfigured);
    c.formAvailableOutsideEea = r.Bool(json, "formAvailableOutsideEea", c.formAvailableOutsideEea);
    c.updateLatencySeconds = r.Number(json, "updateLatencySeconds", c.updateLatencySeconds, 0, Forever);
    c.updateError = ReadError(r, json, "updateError", c.updateError);
    c.formLoadLatencySeconds = r.Number(json, "formLoadLatencySeconds", c.formLoadLatencySeconds, 0, Forever);
    c.formLoadError = ReadError(r, json, "formLoadError", c.formLoadError);
    c.userDecisionSeconds = r.Number(json, "userDecisionSeconds", c.userDecisionSeconds, 0, Forever);
    c.userChoice = static_cast<ConsentConfig::Choice>(
        r.Choice(json, "userChoice", {"Accept", "Reject", "Error"}, static_cast<int>(c.userChoice)));
    // showError is not optional, so "no value" here means keeping the default.
    if (auto error = ReadError(r, json, "showError", std::nullopt)) c.showError = *error;
    return c;
}
}  // namespace

ConsentConfig ConsentConfig::Load(const std::filesystem::path& file) {
    ConfigReader reader(file.string());
    ConsentConfig config;
    if (auto document = reader.Load(file)) config = Read(reader, *document);
    reader.LogProblems("consent configuration");
    return config;
}

ConsentConfig ConsentConfig::Parse(std::string_view text, std::string_view source) {
    ConfigReader reader{std::string(source)};
    ConsentConfig config;
    if (auto document = reader.Parse(text)) {
        // Valid JSON of another kind, such as [1, 2], is reported and leaves the defaults.
        if (document->is_object()) config = Read(reader, *document);
        else reader.Problem("must hold one JSON object");
    }
    reader.LogProblems("consent configuration");
    return config;
}

}  // namespace engine::consent
