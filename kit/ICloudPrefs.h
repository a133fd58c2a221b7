#pragma once
#include <string>

namespace kit {

// The key-value facade that stands for the iCloud store on iOS. This platform has no cloud
// store, so every value lives in the local stored settings: what is set survives the run and is
// read back by the getters (absent: empty text, 0).
class ICloudPrefs {
public:
    ICloudPrefs() = delete;

    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key);
    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key);
    // showAlertOnFailure is for the cloud store's alert; a local write has none to show.
    static void SetFloat(const std::string& key, float value, bool showAlertOnFailure = false);
    static float GetFloat(const std::string& key);
};

}  // namespace kit
