#pragma once
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

// How a surface is drawn: a shader name, a main colour, named textures, float and colour
// properties and shader keywords. Renderers share material resources until one asks for its own
// copy (Renderer::GetMaterial).
//
// File format, materials/<name>.json (every member optional, unknown members refused):
//   {"shader": "Standard", "color": [r, g, b, a?],
//    "textures": {"_MainTex": "<texture name>", "_DirtMask": "<texture name>"},
//    "floats": {"_Glossiness": 0.5}, "colors": {"_EmissionColor": [r, g, b, a?]},
//    "keywords": ["_EMISSION"]}
// Texture names are texture resources (textures/<name>.png).
class Material {
public:
    static constexpr const char* MainTex = "_MainTex";
    static constexpr const char* MainColor = "_Color";

    Material() = default;
    explicit Material(std::string materialName) : name(std::move(materialName)) {}

    std::string name;
    std::string shader = "Standard";
    glm::vec4 color{1, 1, 1, 1};  // the "_Color" property, RGBA 0..1

    std::shared_ptr<Texture> GetTexture(const std::string& property) const;
    void SetTexture(const std::string& property, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> MainTexture() const { return GetTexture(MainTex); }
    void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture(MainTex, std::move(texture)); }
    const std::map<std::string, std::shared_ptr<Texture>>& Textures() const { return textures; }

    float GetFloat(const std::string& property) const;  // 0 when unset
    void SetFloat(const std::string& property, float value);
    glm::vec4 GetColor(const std::string& property) const;  // "_Color" is `color`; black when unset
    void SetColor(const std::string& property, const glm::vec4& value);
    bool HasProperty(const std::string& property) const;

    void EnableKeyword(const std::string& keyword);
    void DisableKeyword(const std::string& keyword);
    bool IsKeywordEnabled(const std::string& keyword) const;
    const std::vector<std::string>& ShaderKeywords() const { return keywords; }  // in the order enabled

    // Parses the file format above; `file` names the source in error lines. Null on error, with
    // every problem in `error`.
    static std::shared_ptr<Material> FromJson(const std::string& text, const std::string& file, std::string& error);

private:
    std::map<std::string, std::shared_ptr<Texture>> textures;
    std::map<std::string, float> floats;
    std::map<std::string, glm::vec4> colors;
    std::vector<std::string> keywords;
};

}  // namespace engine
