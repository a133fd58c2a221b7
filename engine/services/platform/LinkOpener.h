#pragma once
#include <string_view>

namespace engine {

// Opens a URL outside the program (a store page, a web page).
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // False when the link was refused or could not be handed on.
    virtual bool OpenUrl(std::string_view url) = 0;
};

}  // namespace engine
