#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Scene.h"

namespace engine {

class GameObject;
class LoadContext;

// Builds scenes and templates from their JSON files. A file is taken whole or refused whole:
// any unknown component, field or operation, or a value of the wrong type, refuses it with a log
// line naming the file and the path inside it. Objects are built detached; the runtime wakes them.
//
// An object:  {"id"?, "name", "tag"?, "layer"?, "active"?, "position"?, "rotation"? (Euler
//              degrees), "scale"?, "components"?: [{"type": "Name", "enabled"?: bool, field: value}],
//              "children"?: [object]}
// or a template instance: {"template": "Name", "id"?, "name"?, placement?, "active"?,
//              "set"?: {"<id inside the template, or empty for its root>": {"active"?, "position"?,
//              "<Component type>": {field: value}}}}
// A scene file: {"objects": [object], "settings"?: {...}}.
class SceneLoader {
public:
    static std::unique_ptr<Scene> BuildScene(const std::string& relativePath, std::string& error);
    static std::unique_ptr<Scene> BuildSceneFromText(const std::string& text, const std::string& fileName,
                                                     std::string& error);
    static std::unique_ptr<GameObject> BuildTemplate(const std::string& name, std::string& error);
    static std::unique_ptr<GameObject> BuildObjectFromText(const std::string& text, const std::string& fileName,
                                                           std::string& error);
    // Reads the build list (build.json: {"scenes": [{"name": ..., "path": ...}]}, index = position)
    // into the runtime. False, with a log line, when it is missing or malformed.
    static bool LoadBuildList(class Runtime& runtime, const std::string& relativePath = "build.json");
};

}  // namespace engine
