#pragma once
#include <string>
#include <utility>

namespace engine {

// One remote-configuration value, read as a boolean (a remote switch) or as text.
class RemoteValue {
public:
    RemoteValue() = default;
    RemoteValue(std::string key, std::string text, bool present = true)
        : key(std::move(key)), text(std::move(text)), present(present) {}

    const std::string& Key() const { return key; }
    bool HasValue() const { return present; }  // false for a key that no activation brought
    const std::string& AsString() const { return text; }  // empty for a missing key
    // "true", "t", "yes", "y", "on" and "1" (any case, blanks around ignored) read true; a missing
    // key, "", "false", "f", "no", "n", "off" and "0" read false; any other text reads false and
    // is logged.
    bool AsBool() const;

    bool operator==(const RemoteValue&) const = default;

private:
    std::string key;
    std::string text;
    bool present = false;
};

}  // namespace engine
