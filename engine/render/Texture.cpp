/*
 * Stores an image as RGBA bytes, converts them to and from 0..1 floats, and reads and writes image
 * files through stb. Pixel writes grow a single written rectangle; Apply files it in a bounded
 * history under a new version number and starts an empty one. ChangedSince merges the entries
 * newer than the version a reader last saw, so writes show up there only after Apply.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine {

namespace {
// Clamping first makes values outside 0..1 saturate. Rounding is to the nearest byte: 0.5 gives
// 127.5 and becomes 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Texture::Texture(int w, int h, glm::vec4 fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const std::uint8_t c[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], c, 4);
}

// Needs a texture with pixels, as the clamp's upper bound would be -1 at width 0; callers test for
// that first. At width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
size_t Texture::Offset(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
}

glm::vec4 Texture::GetPixel(int x, int y) const {
    if (pixels.empty()) return glm::vec4(0);
    const std::uint8_t* p = &pixels[Offset(x, y)];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Texture::MarkWritten(int x, int y) {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    // An empty rectangle restarts at this pixel, since extending it would pull in the corner (0,
    // 0). Writing (3, 5) and then (1, 7) spans x 1 to 4 and y 5 to 8, ends excluded.
    if (writtenX1 <= writtenX0 || writtenY1 <= writtenY0) {
        writtenX0 = x, writtenY0 = y, writtenX1 = x + 1, writtenY1 = y + 1;
        return;
    }
    writtenX0 = std::min(writtenX0, x);
    writtenY0 = std::min(writtenY0, y);
    writtenX1 = std::max(writtenX1, x + 1);
    writtenY1 = std::max(writtenY1, y + 1);
}

std::vector<std::uint8_t>& Texture::MutableRgba(const PixelRect& written) {
    const int x0 = std::max(written.x, 0), y0 = std::max(written.y, 0);
    const int x1 = std::min(written.x + written.width, width), y1 = std::min(written.y + written.height, height);
    // Two opposite corners are enough to cover the clipped rectangle, and one wholly outside marks
    // nothing. At texture width 8, x = 6 with width 5 is cut to columns 6 and 7.
    if (x0 < x1 && y0 < y1) {
        MarkWritten(x0, y0);
        MarkWritten(x1 - 1, y1 - 1);
    }
    return pixels;
}

void Texture::Apply() {
    ++appliedVersion;
    // Recorded even when nothing was written, so versions in the history stay consecutive, which
    // ChangedSince relies on.
    applied.emplace_back(appliedVersion, PixelRect{writtenX0, writtenY0, writtenX1 - writtenX0, writtenY1 - writtenY0});
    if (applied.size() > KeptApplies) applied.erase(applied.begin());
    writtenX0 = writtenY0 = writtenX1 = writtenY1 = 0;
}

PixelRect Texture::ChangedSince(std::uint64_t version) const {
    const PixelRect whole{0, 0, width, height};
    if (version >= appliedVersion) return {};
    // An oldest entry beyond version + 1 means that needed ones were dropped. After 70 applies, 7
    // to 70 remain: version 6 gets an exact answer, version 5 the whole texture.
    if (applied.empty() || applied.front().first > version + 1) return whole;
    // Starts inside out, so the first rectangle merged sets all four sides, and with none merged
    // the final test returns empty.
    int x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (const auto& [v, r] : applied) {
        if (v <= version || r.Empty()) continue;
        x0 = std::min(x0, r.x);
        y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.width);
        y1 = std::max(y1, r.y + r.height);
    }
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

void Texture::SetPixel(int x, int y, const glm::vec4& color) {
    if (pixels.empty()) return;
    MarkWritten(x, y);
    std::uint8_t* p = &pixels[Offset(x, y)];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
}

glm::vec4 Texture::GetPixelBilinear(float u, float v) const {
    if (pixels.empty()) return glm::vec4(0);
    // Pixel centres lie at half steps, hence the 0.5: at width 4, u = 0.5 gives fx = 1.5, an even
    // mix of pixels 1 and 2. At u = 0 the floor is -1, which GetPixel clamps to the edge.
    float fx = u * static_cast<float>(width) - 0.5f, fy = v * static_cast<float>(height) - 0.5f;
    float x0 = std::floor(fx), y0 = std::floor(fy);
    float tx = fx - x0, ty = fy - y0;
    int ix = static_cast<int>(x0), iy = static_cast<int>(y0);
    glm::vec4 bottom = glm::mix(GetPixel(ix, iy), GetPixel(ix + 1, iy), tx);
    glm::vec4 top = glm::mix(GetPixel(ix, iy + 1), GetPixel(ix + 1, iy + 1), tx);
    return glm::mix(bottom, top, ty);
}

std::vector<glm::vec4> Texture::GetPixels() const {
    std::vector<glm::vec4> out(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = glm::vec4(pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2], pixels[i * 4 + 3]) / 255.0f;
    return out;
}

bool Texture::SetPixels(const std::vector<glm::vec4>& colors) {
    if (colors.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        Log::Error("Texture '" + name + "': SetPixels got " + std::to_string(colors.size()) + " colours for " +
                   std::to_string(width) + "x" + std::to_string(height) + " pixels");
        return false;
    }
    for (size_t i = 0; i < colors.size(); ++i)
        for (int c = 0; c < 4; ++c) pixels[i * 4 + static_cast<size_t>(c)] = ToByte(colors[i][c]);
    // An empty texture accepts an empty list, but MarkWritten needs at least one pixel.
    if (!colors.empty()) {
        MarkWritten(0, 0);
        MarkWritten(width - 1, height - 1);
    }
    return true;
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    // The 4 asks stb for RGBA whatever channels the file has, so each row is w * 4 bytes.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        Log::Error("Could not read texture '" + path + "': " + stbi_failure_reason());
        return nullptr;
    }
    auto tex = std::make_shared<Texture>(w, h);
    // Files store the top row first; textures keep row 0 at the bottom.
    size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(&tex->pixels[static_cast<size_t>(y) * row], data + static_cast<size_t>(h - 1 - y) * row, row);
    stbi_image_free(data);
    auto slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // Drops only the last extension: "a/b.c.png" becomes "b.c".
    tex->name = file.substr(0, file.find_last_of('.'));
    tex->Apply();
    return tex;
}

bool Texture::SavePng(const std::string& path) const {
    if (pixels.empty()) {
        Log::Error("Could not write texture '" + name + "' to '" + path + "': it has no pixels");
        return false;
    }
    size_t row = static_cast<size_t>(width) * 4;
    // Rows are flipped into a copy, leaving the texture's own bottom-up order untouched.
    std::vector<std::uint8_t> topDown(pixels.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&topDown[static_cast<size_t>(y) * row], &pixels[static_cast<size_t>(height - 1 - y) * row], row);
    if (!stbi_write_png(path.c_str(), width, height, 4, topDown.data(), static_cast<int>(row))) {
        Log::Error("Could not write texture '" + name + "' to '" + path + "'");
        return false;
    }
    return true;
}

}  // namespace engine
