#pragma once
#include <string>

namespace engine::ads {

// A banner's size in density-independent pixels (dp).
struct AdSize {
    enum class Type {
        Standard,          // fixed width and height
        SmartBanner,       // the screen's width, a height by the screen's height
        AnchoredAdaptive,  // a given width (or the screen's), the height the SDK picks for it
    };
    static constexpr int FullWidth = -1;  // as width: the whole screen

    int width = 320;
    int height = 50;  // 0 for the kinds whose height the SDK picks
    Type type = Type::Standard;

    static AdSize Banner() { return {320, 50, Type::Standard}; }
    static AdSize MediumRectangle() { return {300, 250, Type::Standard}; }
    static AdSize SmartBanner() { return {FullWidth, 0, Type::SmartBanner}; }
    static AdSize LandscapeAnchoredAdaptive(int width) { return {width, 0, Type::AnchoredAdaptive}; }

    bool operator==(const AdSize&) const = default;
    std::string ToString() const {
        if (type == Type::SmartBanner) return "SMART_BANNER";
        const std::string w = width == FullWidth ? "FULL_WIDTH" : std::to_string(width);
        if (type == Type::AnchoredAdaptive) return "ANCHORED_ADAPTIVE_LANDSCAPE(" + w + ")";
        return w + "x" + std::to_string(height);
    }
};

}  // namespace engine::ads
