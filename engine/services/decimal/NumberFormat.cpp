/*
 * Picks the decimal and group separators for a culture name. The name is normalized to lower case
 * with hyphens, its language is looked up in one table, and the full name in a second table of
 * exceptions.
 */
#include "engine/services/decimal/NumberFormat.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine {
namespace {
// Languages whose cultures write a decimal comma (most of continental Europe, Indonesia, ...).
constexpr std::array<std::string_view, 47> commaLanguages = {
    "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi", "fo", "fr",
    "gl", "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "ky", "lt", "lv", "mk", "mn", "nb", "nl",
    "nn", "no", "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "uz", "vi"};
// Cultures of those languages that write a decimal point after all.
constexpr std::array<std::string_view, 10> pointCultures = {
    "de-ch", "de-li", "it-ch", "es-mx", "es-us", "es-419", "es-pr", "es-do", "es-gt", "es-hn"};

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
}  // namespace

NumberFormat NumberFormat::Invariant() { return NumberFormat{}; }

// Unknown languages, an empty name and "C" all get the same format as Invariant.
NumberFormat NumberFormat::ForCulture(std::string_view cultureName) {
    // "de_DE.UTF-8@euro" -> "de-de"
    std::string name = Lower(cultureName.substr(0, cultureName.find_first_of(".@")));
    std::replace(name.begin(), name.end(), '_', '-');
    // Without a hyphen this is the whole name, so "de" works like "de-de".
    const std::string language = name.substr(0, name.find('-'));
    // Both tables must agree: "de-at" gets a comma, while "de-ch" has a comma language but is
    // listed as an exception and keeps the point.
    const bool comma = std::find(commaLanguages.begin(), commaLanguages.end(), language) != commaLanguages.end() &&
                       std::find(pointCultures.begin(), pointCultures.end(), name) == pointCultures.end();
    NumberFormat format;
    if (comma) {
        format.decimalSeparator = ",";
        format.groupSeparator = ".";
    }
    return format;
}

}  // namespace engine
