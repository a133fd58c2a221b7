#pragma once
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/world/Camera.h"
#include "engine/world/Physics.h"

namespace game {

// A surface cleaned by scrubbing a dirt mask: the pointer's ray stamps the brush into this
// panel's own copy of the mask at the hit's texture coordinate. Once the dirt left falls below
// `limit` percent of the start the surface takes its clean material and flashes its emission.
//
// The mask's green channel is the dirt (1 dirty); the brush's green is the share of dirt a brush
// pixel leaves. Stamps are clipped to the mask, and only the rectangle a stamp wrote is marked
// for upload.
class SolarPanel : public engine::Component {
public:
    static constexpr const char* DirtMaskProperty = "_DirtMask";
    static constexpr const char* EmissionKeyword = "_EMISSION";
    static constexpr int MinimumStep = 7;  // mask pixels, summed along both axes, between stamps

    engine::Ref<engine::Camera> cam;  // whose pointer ray scrubs
    float rayDistance = 100;          // world units
    std::shared_ptr<engine::Texture> dirtMaskTextureBase;  // the mask asset; never written
    std::shared_ptr<engine::Texture> dirtBrush;
    std::shared_ptr<engine::Texture> dirtMaskTexture;  // this panel's working copy, made at creation
    float dirtAmountTotal = 0;  // green summed over the mask asset
    float dirtAmount = 0;       // the dirt left, same scale
    bool isCleaned = false;     // the clean state was reached and its flash has ended
    glm::ivec2 lastPaintPixelPosition{0, 0};  // mask pixel of the last stamp
    std::shared_ptr<engine::Material> material;  // the dirty look; this panel's own copy after creation
    std::shared_ptr<engine::Material> Clean;     // the clean look, with the emission keyword
    float limit = 80;  // percent of the start's dirt below which the panel counts as clean

    // The share of the start's dirt left, 1 at start.
    float GetDirtAmount() const;
    bool Cleaned() const { return isCleaned; }
    // Stamps the brush at the hit's texture coordinate.
    void Something(const engine::RaycastHit& hit);
    // The clean flash: emission on for 1 s of game time, then the panel is cleaned.
    engine::Routine cccc();
    // A flash of the clean look for 0.5 s of game time, unless the panel is cleaned.
    engine::Routine Target();

    void Awake() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<SolarPanel>& t) {
        t.Field("cam", &SolarPanel::cam)
            .Field("rayDistance", &SolarPanel::rayDistance)
            .Field("dirtMaskTextureBase", &SolarPanel::dirtMaskTextureBase)
            .Field("dirtBrush", &SolarPanel::dirtBrush)
            .Field("dirtAmountTotal", &SolarPanel::dirtAmountTotal)
            .Field("dirtAmount", &SolarPanel::dirtAmount)
            .Field("isCleaned", &SolarPanel::isCleaned)
            .Field("material", &SolarPanel::material)
            .Field("Clean", &SolarPanel::Clean)
            .Field("limit", &SolarPanel::limit);
    }

private:
    // Dirt in whole mask units (green bytes): exact however large the mask, where a float sum of
    // millions of pixels could no longer take away a small stamp. The float fields follow them.
    std::int64_t dirtUnitsTotal = 0;
    std::int64_t dirtUnits = 0;
    bool flashRunning = false;
};

}  // namespace game
