/*
 * Connects render components and assets to the engine: RegisterRenderTypes enters the component
 * types by name and gives Resources one loader function per asset type. A loader takes an asset
 * name and returns null on failure. Textures and materials come from files located through
 * Resources, meshes are generated from their name, and a sprite wraps a texture that is itself
 * requested through Resources.
 */
#include "engine/render/RenderTypes.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/render/Animator.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/Primitives.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

std::shared_ptr<Mesh> LoadMesh(const std::string& name) {
    std::string error;
    auto mesh = Primitives::FromName(name, error);
    if (!mesh) Log::Error("Mesh '" + name + "': " + error);
    return mesh;
}

std::shared_ptr<Texture> LoadTexture(const std::string& name) {
    // The first extension found decides: if that file can't be decoded the result is null, and the
    // remaining extensions are not tried.
    for (const char* ext : {".png", ".jpg", ".jpeg"})
        if (auto path = Resources::Find("textures/" + name + ext)) {
            auto tex = Texture::LoadFile(path->string());
            // LoadFile names the texture after the bare file, which would lose any folder in the
            // requested name.
            if (tex) tex->name = name;
            return tex;
        }
    return nullptr;
}

std::shared_ptr<Sprite> LoadSprite(const std::string& name) {
    auto tex = Resources::Load<Texture>(name);
    if (!tex) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->texture = tex;
    sprite->rect = {0, 0, tex->Width(), tex->Height()};
    return sprite;
}

std::shared_ptr<Material> LoadMaterial(const std::string& name) {
    std::string rel = "materials/" + name + ".json";
    auto path = Resources::Find(rel);
    // A missing file returns null without a log line here, unlike one that can't be read or
    // parsed.
    if (!path) return nullptr;
    auto text = Resources::ReadFile(*path);
    std::string error;
    auto mat = text ? Material::FromJson(*text, path->string(), error) : nullptr;
    if (!mat) {
        Log::Error("Could not load material '" + name + "': " + (text ? error : path->string() + ": unreadable"));
        return nullptr;
    }
    mat->name = name;
    return mat;
}

}  // namespace

void RegisterRenderTypes() {
    Registry::Register<MeshFilter>("MeshFilter");
    Registry::Register<MeshRenderer>("MeshRenderer");
    Registry::Register<LineRenderer>("LineRenderer");
    Registry::Register<Animator>("Animator");
    Registry::Register<Outline>("Outline");
    Resources::RegisterLoader<Mesh>(LoadMesh);
    Resources::RegisterLoader<Texture>(LoadTexture);
    Resources::RegisterLoader<Sprite>(LoadSprite);
    Resources::RegisterLoader<Material>(LoadMaterial);
}

}  // namespace engine
