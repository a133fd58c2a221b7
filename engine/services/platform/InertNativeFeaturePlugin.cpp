/*
 * Answers every native-feature request with a fixed result after writing the method name and
 * arguments to the call log. No call changes what a later one returns, so a value passed to a
 * saver cannot be read back through its getter. The log is the one state the methods share, and it
 * keeps the requests in the order they came.
 */
#include "engine/services/platform/InertNativeFeaturePlugin.h"

namespace engine {

void InertNativeFeaturePlugin::ShowAlert(std::string_view title, std::string_view message) {
    calls.Record("ShowAlert", {std::string(title), std::string(message)});
}

void InertNativeFeaturePlugin::ShowAlertConfirmation(std::string_view title, std::string_view message) {
    calls.Record("ShowAlertConfirmation", {std::string(title), std::string(message)});
}

void InertNativeFeaturePlugin::ShareMessage(std::string_view title, std::string_view url) {
    calls.Record("ShareMessage", {std::string(title), std::string(url)});
}

// Takes no arguments, so the log entry is the name alone.
NativeBatteryState InertNativeFeaturePlugin::GetBatteryStatus() {
    calls.Record("GetBatteryStatus");
    return NativeBatteryState::Unknown;
}

float InertNativeFeaturePlugin::GetBatteryLevel() {
    calls.Record("GetBatteryLevel");
    return 0;
}

std::string InertNativeFeaturePlugin::ICloudGetValue(std::string_view key) {
    calls.Record("ICloudGetValue", {std::string(key)});
    return "";
}

bool InertNativeFeaturePlugin::ICloudSaveValue(std::string_view key, std::string_view value) {
    calls.Record("ICloudSaveValue", {std::string(key), std::string(value)});
    return false;
}

// The 0 looks the same as a stored zero; a caller that must tell them apart has to ask
// IsSupported() first.
int InertNativeFeaturePlugin::ICloudGetIntValue(std::string_view key) {
    calls.Record("ICloudGetIntValue", {std::string(key)});
    return 0;
}

// The log holds texts, so the number is written in decimal: 5 is recorded as "5".
bool InertNativeFeaturePlugin::ICloudSaveIntValue(std::string_view key, int value) {
    calls.Record("ICloudSaveIntValue", {std::string(key), std::to_string(value)});
    return false;
}

bool InertNativeFeaturePlugin::ICloudGetBoolValue(std::string_view key) {
    calls.Record("ICloudGetBoolValue", {std::string(key)});
    return false;
}

// Recorded as the word true or false, not as 1 or 0.
bool InertNativeFeaturePlugin::ICloudSaveBoolValue(std::string_view key, bool value) {
    calls.Record("ICloudSaveBoolValue", {std::string(key), value ? "true" : "false"});
    return false;
}

}  // namespace engine
