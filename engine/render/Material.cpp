/*
 * Stores a material's properties by name in separate maps for textures, floats and colours, and
 * builds materials from JSON. The main colour lives in its own field, and the colour accessors
 * redirect its property name there. Loading goes through the same setters as other callers,
 * gathers problems as it proceeds, and hands out a material only if there were none.
 */
#include "engine/render/Material.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"

namespace engine {

std::shared_ptr<Texture> Material::GetTexture(const std::string& property) const {
    auto it = textures.find(property);
    return it == textures.end() ? nullptr : it->second;
}

void Material::SetTexture(const std::string& property, std::shared_ptr<Texture> texture) {
    textures[property] = std::move(texture);
}

float Material::GetFloat(const std::string& property) const {
    auto it = floats.find(property);
    return it == floats.end() ? 0.0f : it->second;
}

void Material::SetFloat(const std::string& property, float value) { floats[property] = value; }

glm::vec4 Material::GetColor(const std::string& property) const {
    if (property == MainColor) return color;
    auto it = colors.find(property);
    // An unset colour has zero alpha as well, unlike the opaque white that the main colour starts
    // with.
    return it == colors.end() ? glm::vec4(0, 0, 0, 0) : it->second;
}

void Material::SetColor(const std::string& property, const glm::vec4& value) {
    if (property == MainColor) color = value;
    else colors[property] = value;
}

// The main colour always counts as present, and so does a texture property set to null.
bool Material::HasProperty(const std::string& property) const {
    return property == MainColor || textures.contains(property) || floats.contains(property) ||
           colors.contains(property);
}

void Material::EnableKeyword(const std::string& keyword) {
    // Checking first keeps each keyword once, at the place where it was first enabled.
    if (!IsKeywordEnabled(keyword)) keywords.push_back(keyword);
}

void Material::DisableKeyword(const std::string& keyword) { std::erase(keywords, keyword); }

bool Material::IsKeywordEnabled(const std::string& keyword) const {
    return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}

std::shared_ptr<Material> Material::FromJson(const std::string& text, const std::string& file, std::string& error) {
    // With exceptions turned off, malformed text yields a discarded value, which is tested below.
    Json doc = Json::parse(text, nullptr, false);
    LoadContext ctx(file);
    ctx.resolvesReferences = false;
    if (doc.is_discarded() || !doc.is_object()) {
        error = file + ": not a JSON object";
        return nullptr;
    }
    auto mat = std::make_shared<Material>();
    // Gives null both for an absent member and for one of the wrong type, but only the latter
    // records an error and so fails the load. The pointer refers into doc.
    auto objectOf = [&](const char* member) -> const Json* {
        auto it = doc.find(member);
        if (it == doc.end()) return nullptr;
        if (!it->is_object()) {
            ctx.Error(member, "expected an object, found " + detail::TypeWord(*it));
            return nullptr;
        }
        return &*it;
    };
    for (auto& [key, value] : doc.items()) {
        if (key == "shader") Codec<std::string>::Read(value, mat->shader, ctx, key);
        else if (key == "color") Codec<glm::vec4>::Read(value, mat->color, ctx, key);
        else if (key == "keywords") {
            std::vector<std::string> list;
            // Going through EnableKeyword drops repeats: ["A", "B", "A"] enables A, then B.
            if (Codec<std::vector<std::string>>::Read(value, list, ctx, key))
                for (auto& k : list) mat->EnableKeyword(k);
        } else if (key != "textures" && key != "floats" && key != "colors") {
            // The three property groups are read after this loop; any other name, even "name",
            // makes the load fail.
            ctx.Error(key, "unknown member");
        }
    }
    if (const Json* tex = objectOf("textures"))
        for (auto& [prop, value] : tex->items()) {
            std::string path = "textures." + prop, texName;
            if (value.is_null()) {
                // An explicit null still creates an entry, so HasProperty reports it while
                // GetTexture returns null.
                mat->SetTexture(prop, nullptr);
            } else if (Codec<std::string>::Read(value, texName, ctx, path)) {
                if (auto t = Resources::Load<Texture>(texName)) mat->SetTexture(prop, t);
                else ctx.Error(path, "no texture named '" + texName + "'");
            }
        }
    if (const Json* fl = objectOf("floats"))
        for (auto& [prop, value] : fl->items()) {
            float f = 0;
            if (Codec<float>::Read(value, f, ctx, "floats." + prop)) mat->SetFloat(prop, f);
        }
    if (const Json* co = objectOf("colors"))
        for (auto& [prop, value] : co->items()) {
            glm::vec4 c{0, 0, 0, 1};
            // "_Color" listed here lands in the main colour and, being read later, replaces the
            // top-level "color".
            if (Codec<glm::vec4>::Read(value, c, ctx, "colors." + prop)) mat->SetColor(prop, c);
        }
    // Checked only after every section has been read, so one attempt reports all problems, joined
    // by "; ". On success the caller's error string is left untouched.
    if (!ctx.Ok()) {
        error.clear();
        for (auto& e : ctx.errors) error += (error.empty() ? "" : "; ") + e;
        return nullptr;
    }
    return mat;
}

}  // namespace engine
