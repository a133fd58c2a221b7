#pragma once
#include <string>
#include <string_view>

namespace engine {

// How numbers are written in a culture: the symbols Decimal reads and writes.
struct NumberFormat {
    std::string decimalSeparator = ".";
    std::string negativeSign = "-";
    std::string positiveSign = "+";
    std::string groupSeparator = ",";  // written by nobody here; reading never accepts it

    // The culture-independent format.
    static NumberFormat Invariant();
    // The format of a culture named "de-DE", "de_DE.UTF-8", "fr" and the like (language code,
    // optional region). An empty, "C" or "POSIX" name, or a language not known here, gives the
    // invariant format.
    static NumberFormat ForCulture(std::string_view cultureName);
};

}  // namespace engine
