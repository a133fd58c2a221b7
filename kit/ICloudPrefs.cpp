/*
 * Forwards reads and writes by key straight to engine::Settings and holds no state of its own;
 * each getter passes along the default that an absent key gives back.
 */
#include "kit/ICloudPrefs.h"

#include "engine/storage/Settings.h"

namespace kit {

void ICloudPrefs::SetString(const std::string& key, const std::string& value) { engine::Settings::SetString(key, value); }

std::string ICloudPrefs::GetString(const std::string& key) { return engine::Settings::GetString(key, ""); }

void ICloudPrefs::SetInt(const std::string& key, int value) { engine::Settings::SetInt(key, value); }

int ICloudPrefs::GetInt(const std::string& key) { return engine::Settings::GetInt(key, 0); }

// The flag stays unnamed because a local write never looks at it.
void ICloudPrefs::SetFloat(const std::string& key, float value, bool /*showAlertOnFailure*/) {
    engine::Settings::SetFloat(key, value);
}

float ICloudPrefs::GetFloat(const std::string& key) { return engine::Settings::GetFloat(key, 0.0f); }

}  // namespace kit
