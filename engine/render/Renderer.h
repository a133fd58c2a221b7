#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"

namespace engine {

// What mesh and line renderers share: the materials they draw with. Drawn while enabled and
// active. Materials are shared resources until GetMaterial() makes this renderer's own copy.
class Renderer : public Component {
public:
    // Slot by slot, the materials drawn with (shared assets, or this renderer's own copies).
    std::vector<std::shared_ptr<Material>> materials;

    // The first material as it is, shared or not; null when there is none.
    std::shared_ptr<Material> SharedMaterial() const { return materials.empty() ? nullptr : materials.front(); }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own copy of the first material, made on first request (a fresh default
    // material when there is none), so edits change only this renderer. Same copy afterwards,
    // until another material is set.
    std::shared_ptr<Material> GetMaterial();
    // Uses `material` as given in the first slot (no copy is made now; GetMaterial copies it).
    void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }
    // Own copies of every slot.
    std::vector<std::shared_ptr<Material>> GetMaterials();

    static void Reflect(TypeBuilder<Renderer>& t) { t.Field("materials", &Renderer::materials); }

private:
    std::shared_ptr<Material> OwnCopy(size_t slot);
    std::vector<std::weak_ptr<Material>> copies;  // parallel to materials: the copies this renderer made
};

}  // namespace engine
