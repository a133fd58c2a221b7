#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/storage/Settings.h"

namespace engine {

// Keeps a list of records as JSON text under one stored-settings key: {"list":[{...},...]},
// members in declaration order, no extra white space.
template <class T>
struct StoredListDoc {
    std::vector<T> list;
    static void Reflect(TypeBuilder<StoredListDoc>& t) { t.Field("list", &StoredListDoc::list); }
};

namespace detail {
// Reads a text of the plain stored form into list (through append, which adds one default record
// and returns it; reserve, if given, makes room for about count records) in one pass, without
// building a document; false, with list in any state, when the text is anything else or holds a
// fault, which the careful reader then explains.
bool ReadStoredListQuickly(std::string_view text, const TypeInfo& record, void* list, void* (*append)(void* list),
                           void (*reserve)(void* list, std::size_t count) = nullptr);
}  // namespace detail

class StoredList {
public:
    template <class T>
    static void Save(const std::string& key, const std::vector<T>& list) {
        StoredListDoc<T> doc{list};
        Settings::SetString(key, JsonRecord::ToJson(doc));
    }
    // The stored list; nullopt (with the reason in *error) when the key is missing or its text
    // is not a list of such records (not JSON, nested deeper than JsonRecord::kMaxDepth, another
    // shape, a member of the wrong type or range).
    template <class T>
    static std::optional<std::vector<T>> Load(const std::string& key, std::string* error = nullptr) {
        if (!Settings::HasKey(key)) {
            if (error) *error = "no stored value under '" + key + "'";
            return std::nullopt;
        }
        return FromText<T>(key, Settings::GetString(key), error);
    }
    // The same for a text said to be stored under key.
    template <class T>
    static std::optional<std::vector<T>> FromText(const std::string& key, std::string_view text, std::string* error = nullptr) {
        // A long list is read in one pass; only a text that is not in the plain stored form (or
        // is faulty) is parsed into a document, which checks and explains everything.
        std::vector<T> quick;
        if (detail::ReadStoredListQuickly(text, TypeOf<T>(), &quick, &AppendRecord<T>, &ReserveRecords<T>)) {
            // Room made for records that did not come (the first one was unlike the rest) is given back.
            if (quick.capacity() > 2 * quick.size() + 16) quick.shrink_to_fit();
            return quick;
        }
        return FromTextCarefully<T>(key, text, error);
    }
    // The same through a parsed document, whatever the text.
    template <class T>
    static std::optional<std::vector<T>> FromTextCarefully(const std::string& key, std::string_view text,
                                                           std::string* error = nullptr) {
        Json doc;
        std::string why;
        if (!ParseJson(text, doc, why, JsonRecord::kMaxDepth)) {
            if (error) *error = "'" + key + "' is not valid JSON: " + why;
            return std::nullopt;
        }
        if (!doc.is_object() || !doc.contains("list")) {
            if (error) *error = "'" + key + "' does not hold a list";
            return std::nullopt;
        }
        StoredListDoc<T> list;
        if (!JsonRecord::FromValue(doc, list, &why)) {
            if (error) *error = "'" + key + "': " + why;
            return std::nullopt;
        }
        return std::move(list.list);
    }

private:
    template <class T>
    static void* AppendRecord(void* list) {
        return &static_cast<std::vector<T>*>(list)->emplace_back();
    }
    template <class T>
    static void ReserveRecords(void* list, std::size_t count) {
        static_cast<std::vector<T>*>(list)->reserve(count);
    }
};

}  // namespace engine
