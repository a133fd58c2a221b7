#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// A rectangle of texture pixels: x, y of its bottom-left pixel, width and height.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// A 2D texture in 32-bit colour, read and written per pixel. Pixel (0,0) is bottom left.
// Apply() marks the written pixels ready for drawing, and records the rectangle they span, so
// that whoever copies the pixels elsewhere (the GPU) can take only what changed.
class Texture {
public:
    Texture() = default;
    Texture(int width, int height, glm::vec4 fill = {1, 1, 1, 1});

    std::string name;
    int Width() const { return width; }
    int Height() const { return height; }
    // Coordinates outside the texture are clamped to its edge.
    glm::vec4 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const glm::vec4& color);
    // Bilinear read at texture coordinates 0..1.
    glm::vec4 GetPixelBilinear(float u, float v) const;
    // Every pixel, row by row from the bottom; SetPixels refuses a list of the wrong size.
    std::vector<glm::vec4> GetPixels() const;
    bool SetPixels(const std::vector<glm::vec4>& colors);
    void Apply();
    std::uint64_t AppliedVersion() const { return appliedVersion; }
    // The smallest rectangle holding every pixel written before the applies after `version`
    // (empty when nothing was); the whole texture when `version` is older than the changes kept.
    PixelRect ChangedSince(std::uint64_t version) const;
    const std::vector<std::uint8_t>& Rgba() const { return pixels; }  // width*height*4 bytes, rows bottom up
    // The bytes, for writing the pixels of `written` (clipped to the texture) in bulk: that
    // rectangle counts as written, as if each of its pixels had been set.
    std::vector<std::uint8_t>& MutableRgba(const PixelRect& written);
    bool readable = true;

    // Reads a PNG or JPEG file (stb). Null, with a log line naming the file, when it is not an image.
    static std::shared_ptr<Texture> LoadFile(const std::string& path);
    // Writes the pixels as a PNG file (screenshots, tools).
    bool SavePng(const std::string& path) const;

private:
    size_t Offset(int x, int y) const;  // byte offset of the clamped pixel
    void MarkWritten(int x, int y);     // the clamped pixel
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint64_t appliedVersion = 0;
    // The written span since the last Apply, as min and one-past-max corners.
    int writtenX0 = 0, writtenY0 = 0, writtenX1 = 0, writtenY1 = 0;
    // The rectangle of each recent Apply; an Apply older than these counts as the whole texture.
    static constexpr std::size_t KeptApplies = 64;
    std::vector<std::pair<std::uint64_t, PixelRect>> applied;
};

// A picture for the interface: a texture (possibly shared) and the rectangle of it in pixels.
// Loaded by name, a sprite covers the whole texture of that name.
struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    glm::vec4 rect{0, 0, 0, 0};  // x, y, width, height in texture pixels
};

}  // namespace engine
