/*
 * Mirrors textures into GL objects, keyed by the texture's address with a weak pointer to tell
 * whether that texture still lives. Get is the way in: it picks the white fallback, replaces a
 * stale entry, and calls Upload when the applied version differs from the one last sent. Upload
 * sends the whole image or only a changed rectangle, depending on whether the size still matches.
 * Sweep deletes the GL objects of textures that have died.
 */
#include "engine/window/GpuTextureCache.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {
// Leaves the new texture bound, which the constructor relies on for its upload. Only level 0 is
// ever filled, and GL's default minifying filter expects mipmaps, so without the linear filter the
// texture would be incomplete.
GLuint MakeTexture() {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}
}  // namespace

GpuTextureCache::GpuTextureCache() {
    white = MakeTexture();
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
}

GpuTextureCache::~GpuTextureCache() {
    for (auto& [k, e] : entries) glDeleteTextures(1, &e.name);
    glDeleteTextures(1, &white);
}

void GpuTextureCache::Sweep() {
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.texture.expired()) {
            glDeleteTextures(1, &it->second.name);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

GLuint GpuTextureCache::Get(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return white;
    auto it = entries.find(texture.get());
    // A new texture can be allocated at a dead one's address. The lock then gives null or another
    // object, and the old GL texture must not be shown for the new one.
    if (it != entries.end() && it->second.texture.lock() != texture) {
        glDeleteTextures(1, &it->second.name);
        entries.erase(it);
        it = entries.end();
    }
    // A new entry has size 0 by 0 and a version with all bits set, so the first Get goes through
    // the full upload.
    if (it == entries.end()) {
        Entry e;
        e.texture = texture;
        e.name = MakeTexture();
        it = entries.emplace(texture.get(), std::move(e)).first;
    }
    Entry& e = it->second;
    // A texture that was never applied still shows what it holds.
    if (e.version != texture->AppliedVersion()) Upload(*texture, e);
    return e.name;
}

// Leaves the texture bound, and ends with the version recorded so that the next Get can skip the
// call.
void GpuTextureCache::Upload(const Texture& texture, Entry& e) {
    const auto& px = texture.Rgba();
    glBindTexture(GL_TEXTURE_2D, e.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (e.width != texture.Width() || e.height != texture.Height()) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     px.data());
        e.width = texture.Width();
        e.height = texture.Height();
        uploadedBytes += px.size();
    } else {
        // The texture records the rectangle its applies changed, so nothing is compared here.
        engine::PixelRect r = texture.ChangedSince(e.version);
        if (!r.Empty()) {
            // The row length makes GL step by full image rows while it reads only r.width pixels
            // of each. With width 256 and a rectangle at (10, 3), reading starts at byte (3 * 256
            // + 10) * 4 = 3112.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, e.width);
            const std::uint8_t* start = px.data() + (static_cast<size_t>(r.y) * static_cast<size_t>(e.width) + static_cast<size_t>(r.x)) * 4;
            glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, start);
            // Pixel store settings belong to the context, not the texture; left set, this one
            // would skew later uploads of other widths.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            uploadedBytes += static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 4;
        }
    }
    e.version = texture.AppliedVersion();
}

// Works on the two byte arrays alone, without GL. Equal rows are trimmed from the top and bottom
// first, then the columns are narrowed within the rows left.
GpuTextureCache::PixelRect GpuTextureCache::ChangedRect(const std::vector<std::uint8_t>& before,
                                                        const std::vector<std::uint8_t>& after, int width, int height) {
    PixelRect r;
    size_t row = static_cast<size_t>(width) * 4;
    // Images that cannot be compared pixel by pixel count as wholly changed.
    if (before.size() != after.size() || after.size() != row * static_cast<size_t>(height)) {
        return {0, 0, width, height};
    }
    int y0 = 0, y1 = height;
    while (y0 < y1 && std::memcmp(&before[static_cast<size_t>(y0) * row], &after[static_cast<size_t>(y0) * row], row) == 0) ++y0;
    while (y1 > y0 && std::memcmp(&before[static_cast<size_t>(y1 - 1) * row], &after[static_cast<size_t>(y1 - 1) * row], row) == 0) --y1;
    if (y0 == y1) return r;
    int x0 = width, x1 = 0;
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* a = &before[static_cast<size_t>(y) * row];
        const std::uint8_t* b = &after[static_cast<size_t>(y) * row];
        auto differs = [&](int x) { return std::memcmp(a + x * 4, b + x * 4, 4) != 0; };
        // Each row searches only outside the span found so far. With width 8, row 2 differing at 3
        // and 5 gives x0 = 3, x1 = 6; row 3 differing at 1 moves x0 to 1, and the result is {1, 2,
        // 5, 2}.
        for (int x = 0; x < x0; ++x)
            if (differs(x)) {
                x0 = x;
                break;
            }
        for (int x = width - 1; x >= x1; --x)
            if (differs(x)) {
                x1 = x + 1;
                break;
            }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
