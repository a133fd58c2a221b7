#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// A loaded scene: its build entry and its root objects.
struct Scene {
    std::string name;
    int buildIndex = -1;
    std::string path;
    int handle = 0;
    std::vector<std::unique_ptr<GameObject>> roots;
    nlohmann::ordered_json settings;  // the file's "settings" block, read by the systems that own its keys
    bool IsValid() const { return handle != 0; }
};

// Returned by an asynchronous load. With allowSceneActivation false the load stops at progress
// 0.9 once only the activation is left; setting it true activates at the end of that frame.
struct AsyncOperation {
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
};

}  // namespace engine
