#include "engine/storage/Settings.h"

#include <sqlite3.h>

#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "engine/core/Log.h"

namespace engine {
namespace {

enum class Kind { Int = 0, Float = 1, Text = 2 };

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Keys are looked up by view, so a read makes no copy of its key.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

// One stored value as its row holds it: the kind it was set as and SQLite's own type of the value.
struct Value {
    int kind = 0;
    int type = SQLITE_NULL;
    std::int64_t whole = 0;
    double number = 0;
    std::string text;
};

// The values in memory, read from the store file when one is open, and that file (when it can be
// written) with its statements prepared once. Every change is written through before it counts.
struct Store {
    sqlite3* db = nullptr;
    std::filesystem::path file;  // empty while no file serves
    bool writable = false;
    Statement put, remove, removeAll, rename;
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values;

    ~Store() {
        put.reset();
        remove.reset();
        removeAll.reset();
        rename.reset();
        if (db) sqlite3_close_v2(db);
    }

    std::string Where() const { return file.empty() ? std::string("the in-memory store") : file.string(); }
    std::string Message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
};

struct OpenFailure {
    int code = SQLITE_OK;  // primary result code
    std::string reason;
};

std::mutex storeMutex;
std::unique_ptr<Store> current;
// A store file was asked for and a change could not be written to it (or there was none).
bool wanted = false;
bool lost = false;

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

bool Damaged(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }

// Reads every row of the settings table into the store's values.
bool LoadValues(Store& store) {
    Statement all;
    if (!Prepare(store.db, "SELECT key, kind, value FROM settings", all)) return false;
    int step;
    while ((step = sqlite3_step(all.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = all.get();
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        Value v;
        v.kind = sqlite3_column_int(s, 1);
        v.type = sqlite3_column_type(s, 2);
        if (v.type == SQLITE_INTEGER) v.whole = sqlite3_column_int64(s, 2);
        if (v.type == SQLITE_FLOAT) v.number = sqlite3_column_double(s, 2);
        if (v.type == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            v.text.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 2)));
        }
        // A key is its whole text, NUL bytes and all.
        store.values[std::string(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)))] = std::move(v);
    }
    return step == SQLITE_DONE;
}

// Opens and checks a store file and reads its values. readOnly: only reads (immutable: also
// without the file locks and journal, for a store in a folder that cannot be written).
std::unique_ptr<Store> TryOpen(const std::filesystem::path& file, bool readOnly, bool immutable, OpenFailure& failure) {
    auto store = std::make_unique<Store>();
    store->file = file;
    std::string name = file.string();
    int flags = SQLITE_OPEN_NOMUTEX | (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (immutable) {
        // A URI whose path is percent-encoded where it must be.
        std::string uri = "file:";
        for (char c : name) {
            if (c == '%' || c == '?' || c == '#') {
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
                uri += buf;
            } else {
                uri += c;
            }
        }
        name = uri + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    const int code = sqlite3_open_v2(name.c_str(), &store->db, flags, nullptr);
    auto fail = [&](const std::string& what) {
        failure.code = store->db ? sqlite3_extended_errcode(store->db) & 0xff : code;
        failure.reason = what + ": " + store->Message();
        return nullptr;
    };
    if (code != SQLITE_OK) return fail("cannot be opened");
    sqlite3_extended_result_codes(store->db, 1);
    sqlite3_busy_timeout(store->db, 1000);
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
    probe.reset();
    if (*hasTable != "0" && !LoadValues(*store)) return fail("cannot be read");
    // SQLite falls back to reading only when the file is write-protected.
    store->writable = !readOnly && sqlite3_db_readonly(store->db, "main") == 0;
    if (!store->writable) return store;
    // WAL with a full sync at every commit: a value is on disk once its Set returns.
    if (!PragmaText(store->db, "PRAGMA journal_mode=WAL") || !Exec(store->db, "PRAGMA synchronous=FULL") ||
        !Exec(store->db, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)")) {
        // A store that can be read but not written (a read-only folder keeps the journal out).
        return fail("cannot be written");
    }
    if (!Prepare(store->db, "INSERT OR REPLACE INTO settings(key, kind, value) VALUES(?1, ?2, ?3)", store->put) ||
        !Prepare(store->db, "DELETE FROM settings WHERE key = ?1", store->remove) ||
        !Prepare(store->db, "DELETE FROM settings", store->removeAll) ||
        !Prepare(store->db, "UPDATE settings SET key = ?2 WHERE key = ?1", store->rename)) {
        failure.code = SQLITE_CORRUPT;
        failure.reason = "is not a settings store: " + store->Message();
        return nullptr;
    }
    return store;
}

Store& Current() {
    if (!current) current = std::make_unique<Store>();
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

void UseMemory() { current = std::make_unique<Store>(); }

std::string KeyText(std::string_view key) { return "\"" + std::string(key) + "\""; }

// Runs a prepared change on the store file; false (logged) when it could not be written. A store
// without a writable file keeps the change in memory only, which counts as lost when a file was
// asked for.
bool WriteThrough(Store& store, sqlite3_stmt* statement, const std::string& what) {
    if (!store.writable || !statement) {
        if (wanted) lost = true;
        return false;
    }
    const bool ok = sqlite3_step(statement) == SQLITE_DONE;
    if (!ok) {
        lost = true;
        Log::Error(what + " cannot be saved to " + store.Where() + ": " + store.Message() + "; it is kept for this run only");
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

void BindKey(sqlite3_stmt* statement, int column, std::string_view key) {
    sqlite3_bind_text(statement, column, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

void Put(std::string_view key, Value value, auto bindValue) {
    std::lock_guard lock(storeMutex);
    Store& store = Current();
    if (sqlite3_stmt* statement = store.put.get()) {
        sqlite3_reset(statement);
        BindKey(statement, 1, key);
        sqlite3_bind_int(statement, 2, value.kind);
        bindValue(statement, 3);
    }
    WriteThrough(store, store.put.get(), "stored setting " + KeyText(key));
    store.values[std::string(key)] = std::move(value);
}

// The value under key when it was set as kind; nothing (logged) when its stored type is another.
const Value* Find(Store& store, std::string_view key, Kind kind, int storageType) {
    auto it = store.values.find(key);
    if (it == store.values.end() || it->second.kind != static_cast<int>(kind)) return nullptr;
    const Value& v = it->second;
    if (v.type == storageType || (kind == Kind::Float && v.type == SQLITE_NULL)) return &v;
    Log::Error("stored setting " + KeyText(key) + " in " + store.Where() + " holds a value of the wrong type; the default is used");
    return nullptr;
}

}  // namespace

bool Settings::Open(const std::filesystem::path& file) {
    std::lock_guard lock(storeMutex);
    current.reset();
    wanted = true;
    std::error_code code;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), code);
    if (code) {
        Log::Error("stored settings folder " + file.parent_path().string() + " cannot be created: " + code.message() +
                   "; settings are kept in memory only");
        UseMemory();
        return false;
    }
    const bool existed = std::filesystem::symlink_status(file).type() != std::filesystem::file_type::not_found;
    OpenFailure failure;
    current = TryOpen(file, false, false, failure);
    if (current && current->writable) return true;
    if (current) {
        Log::Warning("stored settings file " + file.string() +
                     " can be read but not written; the game goes on with its progress, but nothing is saved this run");
        return true;
    }
    if (existed && !Damaged(failure.code) && failure.code != SQLITE_BUSY && failure.code != SQLITE_LOCKED) {
        // Permissions, a read-only folder, a folder in the way: the file is not damaged, so it is
        // read as it stands if it can be and never replaced.
        OpenFailure readFailure;
        current = TryOpen(file, true, false, readFailure);
        if (!current) current = TryOpen(file, true, true, readFailure);
        if (current) {
            Log::Warning("stored settings file " + file.string() + " " + failure.reason +
                         "; the game goes on with its progress, but nothing is saved this run");
            return true;
        }
        if (Damaged(readFailure.code)) failure = readFailure;
    }
    if (!existed || !Damaged(failure.code)) {
        // A store in use by another process, or one that cannot be read at all, is left as it is.
        Log::Error("stored settings file " + file.string() + " " + failure.reason +
                   (existed ? "; it is left as it is" : "") + "; settings are kept in memory only and nothing is saved this run");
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
    current = TryOpen(file, false, false, failure);
    if (current && current->writable) return true;
    Log::Error("stored settings file " + file.string() + " " + (current ? std::string("cannot be written") : failure.reason) +
               "; settings are kept in memory only");
    UseMemory();
    return false;
}

void Settings::Close() {
    std::lock_guard lock(storeMutex);
    UseMemory();
    wanted = false;
    lost = false;
}

bool Settings::IsOpen() {
    std::lock_guard lock(storeMutex);
    return current && current->db;
}

bool Settings::IsWritable() {
    std::lock_guard lock(storeMutex);
    return current && current->writable;
}

bool Settings::ChangesLost() {
    std::lock_guard lock(storeMutex);
    return lost;
}

std::filesystem::path Settings::File() {
    std::lock_guard lock(storeMutex);
    return current && current->db ? current->file : std::filesystem::path();
}

void Settings::SetInt(std::string_view key, int value) {
    Value v{static_cast<int>(Kind::Int), SQLITE_INTEGER, value, 0, {}};
    Put(key, std::move(v), [value](sqlite3_stmt* s, int column) { sqlite3_bind_int(s, column, value); });
}

int Settings::GetInt(std::string_view key, int defaultValue) {
    std::lock_guard lock(storeMutex);
    const Value* v = Find(Current(), key, Kind::Int, SQLITE_INTEGER);
    // Whole numbers are written as 32-bit ones; a wider one from elsewhere keeps its low bits, as SQLite's own reading does.
    return v ? static_cast<int>(v->whole) : defaultValue;
}

void Settings::SetFloat(std::string_view key, float value) {
    // SQLite keeps NaN as NULL.
    Value v{static_cast<int>(Kind::Float), value != value ? SQLITE_NULL : SQLITE_FLOAT, 0, value, {}};
    Put(key, std::move(v), [value](sqlite3_stmt* s, int column) { sqlite3_bind_double(s, column, value); });
}

float Settings::GetFloat(std::string_view key, float defaultValue) {
    std::lock_guard lock(storeMutex);
    const Value* v = Find(Current(), key, Kind::Float, SQLITE_FLOAT);
    if (!v) return defaultValue;
    return v->type == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(v->number);
}

void Settings::SetString(std::string_view key, std::string_view value) {
    Value v{static_cast<int>(Kind::Text), SQLITE_TEXT, 0, 0, std::string(value)};
    Put(key, std::move(v), [value](sqlite3_stmt* s, int column) {
        sqlite3_bind_text(s, column, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) {
    std::lock_guard lock(storeMutex);
    const Value* v = Find(Current(), key, Kind::Text, SQLITE_TEXT);
    return v ? v->text : std::string(defaultValue);
}

bool Settings::HasKey(std::string_view key) {
    std::lock_guard lock(storeMutex);
    return Current().values.contains(key);
}

void Settings::DeleteKey(std::string_view key) {
    std::lock_guard lock(storeMutex);
    Store& store = Current();
    auto it = store.values.find(key);
    if (it == store.values.end()) return;
    store.values.erase(it);
    if (sqlite3_stmt* statement = store.remove.get()) {
        sqlite3_reset(statement);
        BindKey(statement, 1, key);
    }
    WriteThrough(store, store.remove.get(), "deleting stored setting " + KeyText(key));
}

bool Settings::RenameKey(std::string_view from, std::string_view to) {
    std::lock_guard lock(storeMutex);
    Store& store = Current();
    auto it = store.values.find(from);
    if (it == store.values.end() || store.values.contains(to)) return false;
    if (sqlite3_stmt* statement = store.rename.get()) {
        sqlite3_reset(statement);
        BindKey(statement, 1, from);
        BindKey(statement, 2, to);
    }
    WriteThrough(store, store.rename.get(), "moving stored setting " + KeyText(from) + " to " + KeyText(to));
    Value v = std::move(it->second);
    store.values.erase(it);
    store.values.emplace(std::string(to), std::move(v));
    return true;
}

void Settings::DeleteAll() {
    std::lock_guard lock(storeMutex);
    Store& store = Current();
    store.values.clear();
    if (store.removeAll) sqlite3_reset(store.removeAll.get());
    WriteThrough(store, store.removeAll.get(), "deleting every stored setting");
}

void Settings::Save() {
    std::lock_guard lock(storeMutex);
    Store& store = Current();
    if (!store.writable) return;
    if (sqlite3_wal_checkpoint_v2(store.db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr) != SQLITE_OK)
        Log::Error("stored settings journal of " + store.Where() + " cannot be folded in: " + store.Message());
}

}  // namespace engine
