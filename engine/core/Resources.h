#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class GameObject;
class ObjectCopyPlan;
class Transform;

// Files found by name under the asset roots (the first root that has a file wins), and resources
// loaded from them by type. Layout of a root: build.json, scenes/, templates/, resources/.
class Resources {
public:
    static void SetRoots(std::vector<std::filesystem::path> roots);
    static void AddRootFirst(const std::filesystem::path& root);
    static const std::vector<std::filesystem::path>& Roots();
    static std::optional<std::filesystem::path> Find(const std::string& relativePath);

    // A text resource: resources/<name>.json or resources/<name>.txt.
    static std::optional<std::string> LoadText(const std::string& name);
    static std::optional<std::string> ReadFile(const std::filesystem::path& path);

    // Typed resources through a loader registered for the type; results are cached by name.
    // The loader runs unlocked, so a loader may load what its resource refers to (a material
    // its textures); when two loads race, the first one cached wins.
    template <class R>
    static std::shared_ptr<R> Load(const std::string& name) {
        auto key = std::make_pair(std::type_index(typeid(R)), name);
        std::function<std::shared_ptr<void>(const std::string&)> loader;
        {
            std::lock_guard lock(Mutex());
            auto& cache = Cache();
            if (auto it = cache.find(key); it != cache.end()) return std::static_pointer_cast<R>(it->second);
            auto& loaders = Loaders();
            auto lit = loaders.find(typeid(R));
            if (lit == loaders.end()) return nullptr;
            loader = lit->second;
        }
        std::shared_ptr<void> res = loader(name);
        if (!res) return nullptr;
        std::lock_guard lock(Mutex());
        auto [it, inserted] = Cache().emplace(key, std::move(res));
        return std::static_pointer_cast<R>(it->second);
    }
    template <class R>
    static void RegisterLoader(std::function<std::shared_ptr<R>(const std::string& name)> loader) {
        std::lock_guard lock(Mutex());
        Loaders()[typeid(R)] = [loader](const std::string& n) { return std::static_pointer_cast<void>(loader(n)); };
    }
    // Makes a resource known by name without a file (generated meshes, clips, sprites).
    template <class R>
    static void Put(const std::string& name, std::shared_ptr<R> resource) {
        std::lock_guard lock(Mutex());
        Cache()[std::make_pair(std::type_index(typeid(R)), name)] = std::move(resource);
    }
    static void ClearCache();
    // Drops the cached resources that nothing outside the cache holds any more; what is still in
    // use stays cached. Returns how many were dropped.
    static int UnloadUnusedAssets();

    // Creates an object from the template of that name (templates/<name>.json, else
    // resources/<name>.json) under parent, or in the active scene. Null, with a log line, when
    // the template is missing or broken.
    static GameObject* Instantiate(const std::string& templateName, Transform* parent = nullptr);
    // A copy of an object tree (see CopyObjectTree) placed the same way: many instances of one
    // template are copied from one built object faster than each is built from its file.
    static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    // The same from a plan made once for many copies of its original (see ObjectCopyPlan).
    static GameObject* Instantiate(const ObjectCopyPlan& plan, Transform* parent = nullptr);
    static std::optional<std::filesystem::path> FindTemplate(const std::string& name);

private:
    struct KeyHash {
        size_t operator()(const std::pair<std::type_index, std::string>& k) const {
            return k.first.hash_code() ^ std::hash<std::string>()(k.second);
        }
    };
    static std::mutex& Mutex();
    static std::unordered_map<std::pair<std::type_index, std::string>, std::shared_ptr<void>, KeyHash>& Cache();
    static std::unordered_map<std::type_index, std::function<std::shared_ptr<void>(const std::string&)>>& Loaders();
};

}  // namespace engine
