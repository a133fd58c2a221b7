#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The stored settings: a key-value store of whole numbers, floats and texts that survives runs.
// Each key holds one kind; reading a key with another kind gives the default. Every Set is
// durable when it returns (it survives kill -9). While no store file is open an in-memory store
// serves. Safe to call from any thread, though by the engine's rules only the main thread does.
class Settings {
public:
    static constexpr const char* DefaultFileName = "settings.db";  // inside the profile folder

    // Uses the store in file, creating it. A corrupt or unreadable file is logged, renamed aside
    // with a ".corrupt" suffix (never deleted or emptied), and a new store is started in its
    // place. Returns false when no file could be used; the in-memory store then serves.
    static bool Open(const std::filesystem::path& file);
    // Closes the store file; a new, empty in-memory store serves from then on.
    static void Close();
    static bool IsOpen();
    static std::filesystem::path File();  // empty while the in-memory store serves

    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Values are already durable; this folds the write-ahead journal into the store file.
    static void Save();
};

}  // namespace engine
