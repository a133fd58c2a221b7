#include "game/SolarPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace game {

namespace {

constexpr std::size_t G = 1;  // the green byte of a pixel

// The brush's share of a mask byte, rounded as the float product would be: b x m / 255.
int Left(int brush, int mask) { return (2 * brush * mask + 255) / 510; }

}  // namespace

void SolarPanel::Awake() {
    isCleaned = false;
    const std::string where = "SolarPanel '" + GetGameObject().Name() + "'";
    if (!dirtMaskTextureBase || dirtMaskTextureBase->Width() <= 0 || dirtMaskTextureBase->Height() <= 0) {
        engine::Log::Error(where + ": no dirt mask texture; the panel cannot be scrubbed");
        return;
    }
    const engine::Texture& base = *dirtMaskTextureBase;
    dirtMaskTexture = std::make_shared<engine::Texture>(base.Width(), base.Height());
    dirtMaskTexture->name = base.name + " (" + GetGameObject().Name() + ")";
    dirtMaskTexture->MutableRgba({0, 0, base.Width(), base.Height()}) = base.Rgba();
    dirtMaskTexture->Apply();

    // Every panel draws its own mask, so the dirty material is this panel's own copy.
    auto* renderer = GetGameObject().GetComponent<engine::Renderer>();
    std::shared_ptr<engine::Material> editorMaterial = material;
    material = editorMaterial ? std::make_shared<engine::Material>(*editorMaterial) : std::make_shared<engine::Material>();
    material->SetTexture(DirtMaskProperty, dirtMaskTexture);
    if (renderer && (!editorMaterial || renderer->SharedMaterial() == editorMaterial)) renderer->SetSharedMaterial(material);

    dirtUnitsTotal = 0;
    for (std::size_t i = G; i < base.Rgba().size(); i += 4) dirtUnitsTotal += base.Rgba()[i];
    dirtUnits = dirtUnitsTotal;
    dirtAmountTotal = dirtAmount = static_cast<float>(static_cast<double>(dirtUnitsTotal) / 255.0);
    if (dirtUnitsTotal == 0) engine::Log::Error(where + ": the dirt mask holds no dirt; it counts as clean");
    if (!dirtBrush || dirtBrush->Width() <= 0 || dirtBrush->Height() <= 0)
        engine::Log::Error(where + ": no dirt brush texture; the panel cannot be scrubbed");
}

float SolarPanel::GetDirtAmount() const {
    if (dirtUnitsTotal == 0) return 0.0f;
    return static_cast<float>(static_cast<double>(dirtUnits) / static_cast<double>(dirtUnitsTotal));
}

void SolarPanel::Update() {
    if (engine::Camera* camera = cam.Get()) {
        engine::RaycastHit hit;
        const engine::Ray ray = camera->ScreenPointToRay(engine::Input::MousePosition());
        if (engine::Physics::Raycast(ray, hit, rayDistance) && hit.GameObjectHit() == &GetGameObject()) Something(hit);
    }
    if (GetDirtAmount() * 100.0f < limit && !isCleaned && !flashRunning && dirtMaskTexture) {
        if (auto* renderer = GetGameObject().GetComponent<engine::Renderer>(); renderer && Clean)
            renderer->SetSharedMaterial(Clean);
        StartCoroutine(cccc());
    }
}

void SolarPanel::Something(const engine::RaycastHit& hit) {
    if (!dirtMaskTexture || !dirtBrush || dirtBrush->Width() <= 0 || dirtBrush->Height() <= 0) return;
    engine::Texture& mask = *dirtMaskTexture;
    const engine::Texture& brush = *dirtBrush;
    const int x = static_cast<int>(hit.textureCoord.x * static_cast<float>(mask.Width()));
    const int y = static_cast<int>(hit.textureCoord.y * static_cast<float>(mask.Height()));
    if (std::abs(x - lastPaintPixelPosition.x) + std::abs(y - lastPaintPixelPosition.y) < MinimumStep) return;
    lastPaintPixelPosition = {x, y};

    // Only the brush pixels that land on the mask: a stamp at the edge (u or v = 1 lands one
    // past it) or a brush larger than the mask would otherwise write the edge pixels again and
    // again, taking dirt that is not there.
    const int x0 = x - brush.Width() / 2;
    const int y0 = y - brush.Height() / 2;
    const int iBegin = std::max(0, -x0), iEnd = std::min(brush.Width(), mask.Width() - x0);
    const int jBegin = std::max(0, -y0), jEnd = std::min(brush.Height(), mask.Height() - y0);
    if (iBegin >= iEnd || jBegin >= jEnd) return;
    // Bytes rather than colours: a stamp touches thousands of pixels, once per pointer move.
    // Each pixel stands alone, so rows go outer for the memory's sake.
    std::vector<std::uint8_t>& px = mask.MutableRgba({x0 + iBegin, y0 + jBegin, iEnd - iBegin, jEnd - jBegin});
    const std::vector<std::uint8_t>& brushPx = brush.Rgba();
    const std::size_t maskRow = static_cast<std::size_t>(mask.Width()), brushRow = static_cast<std::size_t>(brush.Width());
    for (int j = jBegin; j < jEnd; ++j) {
        std::uint8_t* m = &px[(static_cast<std::size_t>(y0 + j) * maskRow + static_cast<std::size_t>(x0 + iBegin)) * 4];
        const std::uint8_t* b = &brushPx[(static_cast<std::size_t>(j) * brushRow + static_cast<std::size_t>(iBegin)) * 4];
        for (int i = iBegin; i < iEnd; ++i, m += 4, b += 4) {
            const int left = Left(b[G], m[G]);
            dirtUnits -= m[G] - left;
            m[0] = 0;
            m[G] = static_cast<std::uint8_t>(left);
            m[2] = 0;
            m[3] = 255;
        }
    }
    dirtAmount = static_cast<float>(static_cast<double>(dirtUnits) / 255.0);
    mask.Apply();
}

engine::Routine SolarPanel::cccc() {
    flashRunning = true;
    std::shared_ptr<engine::Material> clean = Clean;
    if (clean) clean->EnableKeyword(EmissionKeyword);
    co_await engine::WaitForSeconds{1.0f};
    if (clean) clean->DisableKeyword(EmissionKeyword);
    isCleaned = true;
    flashRunning = false;
}

engine::Routine SolarPanel::Target() {
    if (isCleaned) co_return;
    auto* renderer = GetGameObject().GetComponent<engine::Renderer>();
    if (!renderer || !Clean) co_return;
    renderer->SetSharedMaterial(Clean);
    co_await engine::WaitForSeconds{0.5f};
    if (auto* again = GetGameObject().GetComponent<engine::Renderer>()) again->SetSharedMaterial(material);
}

}  // namespace game
