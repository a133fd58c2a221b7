#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The stored settings: a key-value store of whole numbers, floats and texts that survives runs.
// Each key holds one kind; reading a key with another kind gives the default. Reads come from
// memory; every change is written through to the store file before it returns, so it survives
// kill -9. While no store file is open the values live in memory only. Safe to call from any
// thread, though by the engine's rules only the main thread does.
class Settings {
public:
    static constexpr const char* DefaultFileName = "settings.db";  // inside the profile folder

    // Uses the store in file, creating it. Only a file SQLite finds damaged (not a database,
    // malformed) is logged, renamed aside with a ".corrupt" suffix (never deleted or emptied) and
    // replaced by a new store. A file that can be read but not written (permissions, a read-only
    // folder) is read and its values serve, with a warning that nothing is saved. One that cannot
    // be read at all, or is in use by another process, is left as it is and named in an error.
    // Returns false when no file serves; the values then live in memory only.
    static bool Open(const std::filesystem::path& file);
    // Closes the store file; a new, empty in-memory store serves from then on.
    static void Close();
    static bool IsOpen();                  // a store file serves (perhaps only for reading)
    static bool IsWritable();              // changes reach the store file
    static std::filesystem::path File();   // empty while no file serves
    // Since the last Open: some change could not be written to the store file that was asked for.
    static bool ChangesLost();

    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    // Moves the value under from, with its kind, to the key to; false when from is missing or to
    // is taken.
    static bool RenameKey(std::string_view from, std::string_view to);
    static void DeleteAll();
    // Values are already durable; this folds the write-ahead journal into the store file.
    static void Save();
};

}  // namespace engine
