/*
 * Manages a renderer's material slots, replacing a shared material with a private copy when one is
 * requested and remembering that copy for later requests.
 */
#include "engine/render/Renderer.h"

namespace engine {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials.empty()) materials.emplace_back();
    materials.front() = std::move(material);
}

std::shared_ptr<Material> Renderer::OwnCopy(size_t slot) {
    if (copies.size() < materials.size()) copies.resize(materials.size());
    auto& current = materials[slot];
    // Setting another material makes the pointers differ, so the next request copies again.
    if (current && copies[slot].lock() == current) return current;
    auto copy = current ? std::make_shared<Material>(*current) : std::make_shared<Material>("Default-Material");
    copy->name += " (Instance)";
    current = copy;
    // Held weakly, so this record doesn't keep a replaced copy alive.
    copies[slot] = copy;
    return copy;
}

std::shared_ptr<Material> Renderer::GetMaterial() {
    if (materials.empty()) materials.emplace_back();
    return OwnCopy(0);
}

std::vector<std::shared_ptr<Material>> Renderer::GetMaterials() {
    for (size_t i = 0; i < materials.size(); ++i) OwnCopy(i);
    return materials;
}

}  // namespace engine
