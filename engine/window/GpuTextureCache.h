#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/window/GlApi.h"

namespace engine {

// The GPU copies of textures, uploaded whole on first use (or at a new size), then after each
// Apply() only the rectangle the texture records as changed. Needs a current GL context.
class GpuTextureCache {
public:
    GpuTextureCache();
    ~GpuTextureCache();
    GpuTextureCache(const GpuTextureCache&) = delete;
    GpuTextureCache& operator=(const GpuTextureCache&) = delete;

    // The texture's GL name; a plain white texture for none or an empty one, so a failed
    // load draws as its material's colour.
    GLuint Get(const std::shared_ptr<Texture>& texture);
    GLuint White() const { return white; }
    // Frees the copies of textures that are gone.
    void Sweep();
    std::size_t uploadedBytes = 0;  // since construction; tests and the benchmark read it

    // The smallest rectangle (x, y, width, height in pixels) holding every pixel that differs
    // between two RGBA images of the same size; width 0 when they are equal.
    struct PixelRect {
        int x = 0, y = 0, width = 0, height = 0;
    };
    static PixelRect ChangedRect(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                                 int width, int height);

private:
    struct Entry {
        std::weak_ptr<Texture> texture;
        GLuint name = 0;
        int width = 0, height = 0;
        std::uint64_t version = ~std::uint64_t(0);
    };
    void Upload(const Texture& texture, Entry& e);
    std::unordered_map<const Texture*, Entry> entries;
    GLuint white = 0;
};

}  // namespace engine
