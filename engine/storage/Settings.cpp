#include "engine/storage/Settings.h"

#include <sqlite3.h>

#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <type_traits>

#include "engine/core/Log.h"

namespace engine {
namespace {

enum class Kind { Int = 0, Float = 1, Text = 2 };

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// One open SQLite database holding the settings table, with its statements prepared once.
struct Store {
    sqlite3* db = nullptr;
    std::filesystem::path file;  // empty for the in-memory store
    Statement put, get, remove, removeAll;

    ~Store() {
        put.reset();
        get.reset();
        remove.reset();
        removeAll.reset();
        if (db) sqlite3_close_v2(db);
    }

    std::string Where() const { return file.empty() ? std::string("the in-memory store") : file.string(); }
    std::string Message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
};

struct OpenFailure {
    int code = SQLITE_OK;
    std::string reason;
};

std::mutex storeMutex;
std::unique_ptr<Store> current;

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// A single-text-row pragma's answer, or nothing when it failed.
std::optional<std::string> PragmaText(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return std::nullopt;
    Statement statement(raw);
    if (sqlite3_step(raw) != SQLITE_ROW) return std::nullopt;
    const unsigned char* text = sqlite3_column_text(raw, 0);
    return std::string(text ? reinterpret_cast<const char*>(text) : "");
}

bool Prepare(sqlite3* db, const char* sql, Statement& out) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return false;
    out.reset(raw);
    return true;
}

// Opens and checks a store; an empty file name opens the in-memory store.
std::unique_ptr<Store> TryOpen(const std::filesystem::path& file, OpenFailure& failure) {
    auto store = std::make_unique<Store>();
    store->file = file;
    const std::string name = file.empty() ? std::string(":memory:") : file.string();
    int code = sqlite3_open_v2(name.c_str(), &store->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                               nullptr);
    auto fail = [&](const std::string& what) {
        failure.code = store->db ? sqlite3_extended_errcode(store->db) & 0xff : code;
        failure.reason = what + ": " + store->Message();
        return nullptr;
    };
    if (code != SQLITE_OK) return fail("cannot be opened");
    sqlite3_extended_result_codes(store->db, 1);
    sqlite3_busy_timeout(store->db, 1000);
    if (!file.empty()) {
        // Read-only checks first: a file that fails them is moved aside exactly as it was found.
        auto check = PragmaText(store->db, "PRAGMA quick_check");
        if (!check) return fail("cannot be read");
        if (*check != "ok") {
            failure.code = SQLITE_CORRUPT;
            failure.reason = "is damaged: " + *check;
            return nullptr;
        }
        auto hasTable = PragmaText(store->db, "SELECT count(*) FROM sqlite_schema WHERE name = 'settings'");
        if (!hasTable) return fail("cannot be read");
        Statement probe;
        if (*hasTable != "0" && !Prepare(store->db, "SELECT key, kind, value FROM settings LIMIT 0", probe)) {
            failure.code = SQLITE_CORRUPT;
            failure.reason = "is not a settings store: " + store->Message();
            return nullptr;
        }
        // WAL with a full sync at every commit: a value is on disk once its Set returns.
        if (!PragmaText(store->db, "PRAGMA journal_mode=WAL")) return fail("cannot be written");
        if (!Exec(store->db, "PRAGMA synchronous=FULL")) return fail("cannot be written");
    }
    if (!Exec(store->db, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"))
        return fail("cannot hold settings");
    if (!Prepare(store->db, "INSERT OR REPLACE INTO settings(key, kind, value) VALUES(?1, ?2, ?3)", store->put) ||
        !Prepare(store->db, "SELECT kind, value FROM settings WHERE key = ?1", store->get) ||
        !Prepare(store->db, "DELETE FROM settings WHERE key = ?1", store->remove) ||
        !Prepare(store->db, "DELETE FROM settings", store->removeAll)) {
        failure.code = SQLITE_CORRUPT;
        failure.reason = "is not a settings store: " + store->Message();
        return nullptr;
    }
    return store;
}

Store& Current() {
    if (!current) {
        OpenFailure failure;
        current = TryOpen({}, failure);
        if (!current) throw std::runtime_error("in-memory settings store cannot be created: " + failure.reason);
    }
    return *current;
}

// The first free name of the form file.corrupt, file.corrupt.2, ...
std::filesystem::path AsideName(const std::filesystem::path& file) {
    std::filesystem::path aside = file.string() + ".corrupt";
    for (int n = 2; std::filesystem::symlink_status(aside).type() != std::filesystem::file_type::not_found; ++n)
        aside = file.string() + ".corrupt." + std::to_string(n);
    return aside;
}

// Renames the store and its journal files aside, keeping them together so the copy stays readable.
bool MoveAside(const std::filesystem::path& file, std::filesystem::path& aside, std::string& error) {
    aside = AsideName(file);
    std::error_code code;
    std::filesystem::rename(file, aside, code);
    if (code) {
        error = code.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path part = file.string() + suffix;
        if (std::filesystem::symlink_status(part).type() == std::filesystem::file_type::not_found) continue;
        std::filesystem::rename(part, aside.string() + suffix, code);
        if (code) Log::Error("stored settings journal " + part.string() + " cannot be moved aside: " + code.message());
    }
    return true;
}

void UseMemory() {
    current.reset();
    Current();
}

std::string KeyText(std::string_view key) { return "\"" + std::string(key) + "\""; }

void Put(std::string_view key, Kind kind, auto bindValue) {
    std::lock_guard lock(storeMutex);
    Store& store = Current();
    sqlite3_stmt* statement = store.put.get();
    sqlite3_reset(statement);
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 2, static_cast<int>(kind));
    bindValue(statement, 3);
    if (sqlite3_step(statement) != SQLITE_DONE)
        Log::Error("stored setting " + KeyText(key) + " cannot be saved to " + store.Where() + ": " + store.Message());
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

// Reads key when it holds kind; read(statement, column) gives the value.
template <class T, class Read>
T Fetch(std::string_view key, Kind kind, T defaultValue, int storageType, Read read) {
    std::lock_guard lock(storeMutex);
    Store& store = Current();
    sqlite3_stmt* statement = store.get.get();
    sqlite3_reset(statement);
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    T result = defaultValue;
    const int step = sqlite3_step(statement);
    if (step == SQLITE_ROW && sqlite3_column_int(statement, 0) == static_cast<int>(kind)) {
        const int type = sqlite3_column_type(statement, 1);
        bool nan = false;
        if constexpr (std::is_same_v<T, float>) {
            nan = type == SQLITE_NULL;  // SQLite keeps NaN as NULL
            if (nan) result = std::numeric_limits<float>::quiet_NaN();
        }
        if (type == storageType)
            result = read(statement, 1);
        else if (!nan)
            Log::Error("stored setting " + KeyText(key) + " in " + store.Where() +
                       " holds a value of the wrong type; the default is used");
    } else if (step != SQLITE_ROW && step != SQLITE_DONE) {
        Log::Error("stored setting " + KeyText(key) + " cannot be read from " + store.Where() + ": " + store.Message());
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return result;
}

}  // namespace

bool Settings::Open(const std::filesystem::path& file) {
    std::lock_guard lock(storeMutex);
    current.reset();
    std::error_code code;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), code);
    if (code) {
        Log::Error("stored settings folder " + file.parent_path().string() + " cannot be created: " + code.message() +
                   "; settings are kept in memory only");
        UseMemory();
        return false;
    }
    OpenFailure failure;
    current = TryOpen(file, failure);
    if (current) return true;
    const bool exists = std::filesystem::symlink_status(file).type() != std::filesystem::file_type::not_found;
    if (failure.code == SQLITE_BUSY || failure.code == SQLITE_LOCKED || !exists) {
        // A store in use by another process is left alone; so is a file that was never there.
        Log::Error("stored settings file " + file.string() + " " + failure.reason + "; settings are kept in memory only");
        UseMemory();
        return false;
    }
    std::filesystem::path aside;
    std::string error;
    if (!MoveAside(file, aside, error)) {
        Log::Error("stored settings file " + file.string() + " " + failure.reason + " and cannot be moved aside (" + error +
                   "); settings are kept in memory only");
        UseMemory();
        return false;
    }
    Log::Error("stored settings file " + file.string() + " " + failure.reason + "; moved aside to " + aside.string() +
               " and a new store started");
    current = TryOpen(file, failure);
    if (current) return true;
    Log::Error("stored settings file " + file.string() + " " + failure.reason + "; settings are kept in memory only");
    UseMemory();
    return false;
}

void Settings::Close() {
    std::lock_guard lock(storeMutex);
    UseMemory();
}

bool Settings::IsOpen() {
    std::lock_guard lock(storeMutex);
    return current && !current->file.empty();
}

std::filesystem::path Settings::File() {
    std::lock_guard lock(storeMutex);
    return current ? current->file : std::filesystem::path();
}

void Settings::SetInt(std::string_view key, int value) {
    Put(key, Kind::Int, [value](sqlite3_stmt* s, int column) { sqlite3_bind_int(s, column, value); });
}

int Settings::GetInt(std::string_view key, int defaultValue) {
    return Fetch<int>(key, Kind::Int, defaultValue, SQLITE_INTEGER,
                      [](sqlite3_stmt* s, int column) { return sqlite3_column_int(s, column); });
}

void Settings::SetFloat(std::string_view key, float value) {
    Put(key, Kind::Float, [value](sqlite3_stmt* s, int column) { sqlite3_bind_double(s, column, value); });
}

float Settings::GetFloat(std::string_view key, float defaultValue) {
    return Fetch<float>(key, Kind::Float, defaultValue, SQLITE_FLOAT,
                        [](sqlite3_stmt* s, int column) { return static_cast<float>(sqlite3_column_double(s, column)); });
}

void Settings::SetString(std::string_view key, std::string_view value) {
    Put(key, Kind::Text, [value](sqlite3_stmt* s, int column) {
        sqlite3_bind_text(s, column, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) {
    return Fetch<std::string>(key, Kind::Text, std::string(defaultValue), SQLITE_TEXT, [](sqlite3_stmt* s, int column) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, column)));
    });
}

bool Settings::HasKey(std::string_view key) {
    std::lock_guard lock(storeMutex);
    Store& store = Current();
    sqlite3_stmt* statement = store.get.get();
    sqlite3_reset(statement);
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return found;
}

void Settings::DeleteKey(std::string_view key) {
    std::lock_guard lock(storeMutex);
    Store& store = Current();
    sqlite3_stmt* statement = store.remove.get();
    sqlite3_reset(statement);
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(statement) != SQLITE_DONE)
        Log::Error("stored setting " + KeyText(key) + " cannot be deleted from " + store.Where() + ": " + store.Message());
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

void Settings::DeleteAll() {
    std::lock_guard lock(storeMutex);
    Store& store = Current();
    sqlite3_stmt* statement = store.removeAll.get();
    sqlite3_reset(statement);
    if (sqlite3_step(statement) != SQLITE_DONE)
        Log::Error("stored settings cannot be deleted from " + store.Where() + ": " + store.Message());
    sqlite3_reset(statement);
}

void Settings::Save() {
    std::lock_guard lock(storeMutex);
    Store& store = Current();
    if (store.file.empty()) return;
    if (sqlite3_wal_checkpoint_v2(store.db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr) != SQLITE_OK)
        Log::Error("stored settings journal of " + store.Where() + " cannot be folded in: " + store.Message());
}

}  // namespace engine
