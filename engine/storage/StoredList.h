#pragma once
#include <optional>
#include <string>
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
        Json doc;
        std::string why;
        if (!ParseJson(Settings::GetString(key), doc, why, JsonRecord::kMaxDepth)) {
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
};

}  // namespace engine
