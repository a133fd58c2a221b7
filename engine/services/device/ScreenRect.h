#pragma once

namespace engine {

// A rectangle of the screen in pixels, origin at the bottom left.
struct ScreenRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool operator==(const ScreenRect&) const = default;
};

}  // namespace engine
