#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Texture.h"
#include "game/GameTypes.h"
#include "game/SolarPanel.h"

namespace {

constexpr int kMask = 2048;
constexpr int kBrush = 64;

// A panel on a dirty 2048 x 2048 mask with a soft 64 x 64 brush, and what the GPU holds of the
// mask: the upload below copies pixels into it as glTexSubImage2D takes them, row by row.
struct Panel {
    std::unique_ptr<engine::Runtime> runtime;
    game::SolarPanel* panel = nullptr;
    std::vector<std::uint8_t> gpu;
    std::uint64_t uploaded = 0;

    Panel() {
        engine::Log::SetEcho(false);
        engine::RegisterTypes();
        game::RegisterTypes();
        runtime = std::make_unique<engine::Runtime>();
        auto* o = engine::GameObject::Create("Panel");
        o->SetActive(false);
        panel = o->AddComponent<game::SolarPanel>();
        panel->dirtMaskTextureBase = std::make_shared<engine::Texture>(kMask, kMask, glm::vec4(0, 1, 0, 1));
        auto brush = std::make_shared<engine::Texture>(kBrush, kBrush, glm::vec4(0, 0.95f, 0, 1));
        panel->dirtBrush = brush;
        o->SetActive(true);
        gpu = panel->dirtMaskTexture->Rgba();
        uploaded = panel->dirtMaskTexture->AppliedVersion();
    }
    // The front end's upload: the rectangle the applies since the last upload changed.
    size_t Upload() {
        const engine::Texture& m = *panel->dirtMaskTexture;
        const engine::PixelRect r = m.ChangedSince(uploaded);
        const size_t row = static_cast<size_t>(m.Width()) * 4;
        for (int y = r.y; y < r.y + r.height; ++y) {
            const size_t at = static_cast<size_t>(y) * row + static_cast<size_t>(r.x) * 4;
            std::memcpy(&gpu[at], &m.Rgba()[at], static_cast<size_t>(r.width) * 4);
        }
        uploaded = m.AppliedVersion();
        return static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 4;
    }
};

// One stamp of the brush, then its upload; the stamps walk over the mask 8 pixels apart.
void BM_StampAndUpload(benchmark::State& state) {
    Panel p;
    engine::RaycastHit hit;
    int step = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        const int x = 100 + (step * 8) % 1800, y = 100 + ((step * 8) / 1800 * 8) % 1800;
        ++step;
        hit.textureCoord = {(static_cast<float>(x) + 0.5f) / kMask, (static_cast<float>(y) + 0.5f) / kMask};
        p.panel->Something(hit);
        bytes += p.Upload();
    }
    state.counters["bytes/upload"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StampAndUpload)->Unit(benchmark::kMicrosecond);

// The whole mask sent after each stamp, as a front end that takes every pixel would.
void BM_WholeMaskUpload(benchmark::State& state) {
    Panel p;
    const engine::Texture& m = *p.panel->dirtMaskTexture;
    for (auto _ : state) {
        std::memcpy(p.gpu.data(), m.Rgba().data(), m.Rgba().size());
        benchmark::ClobberMemory();
    }
    state.counters["bytes/upload"] = static_cast<double>(m.Rgba().size());
}
BENCHMARK(BM_WholeMaskUpload)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
