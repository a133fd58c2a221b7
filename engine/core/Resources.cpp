/*
 * Finds files by relative name under an ordered list of asset roots, keeps loaded resources in a
 * cache keyed by type and name, and builds game objects from templates or copies. Text and
 * template lookups both go through Find, which asks the roots in order. Changing the roots empties
 * the cache, since a cached name might now lead to another file. One mutex guards the cache and
 * the loader table, while the root list is read and changed without it.
 */
#include "engine/core/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectCopy.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneLoader.h"

#ifndef SCRUBLINE_ASSETS_DIR
#define SCRUBLINE_ASSETS_DIR "assets"
#endif

namespace engine {
namespace fs = std::filesystem;

namespace {
std::vector<fs::path>& RootList() {
    static std::vector<fs::path> roots = [] {
        std::vector<fs::path> r;
        // Runs once, on first use, so later changes to the variable have no effect. An empty value
        // counts as unset.
        if (const char* env = std::getenv("SCRUBLINE_ASSETS"); env && *env) r.emplace_back(env);
        else r.emplace_back(SCRUBLINE_ASSETS_DIR);
        return r;
    }();
    return roots;
}

// A name must stay inside its root: no absolute paths, no "..".
bool SafeRelative(const std::string& rel) {
    fs::path p(rel);
    if (p.is_absolute() || rel.empty()) return false;
    // Compares whole path parts: "a/../b" is refused, but "a..b" passes.
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}
}  // namespace

std::mutex& Resources::Mutex() {
    static std::mutex m;
    return m;
}

std::unordered_map<std::pair<std::type_index, std::string>, std::shared_ptr<void>, Resources::KeyHash>&
Resources::Cache() {
    static std::unordered_map<std::pair<std::type_index, std::string>, std::shared_ptr<void>, KeyHash> c;
    return c;
}

std::unordered_map<std::type_index, std::function<std::shared_ptr<void>(const std::string&)>>& Resources::Loaders() {
    static std::unordered_map<std::type_index, std::function<std::shared_ptr<void>(const std::string&)>> l;
    return l;
}

void Resources::SetRoots(std::vector<fs::path> roots) {
    RootList() = std::move(roots);
    ClearCache();
}

void Resources::AddRootFirst(const fs::path& root) {
    RootList().insert(RootList().begin(), root);
    ClearCache();
}

const std::vector<fs::path>& Resources::Roots() { return RootList(); }

std::optional<fs::path> Resources::Find(const std::string& rel) {
    if (!SafeRelative(rel)) return std::nullopt;
    for (auto& root : RootList()) {
        fs::path p = root / rel;
        std::error_code ec;
        // With the error code overload, a path that can't be queried counts as not found instead
        // of throwing.
        if (fs::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    // An empty file inserts nothing and yields an empty string; only a failed open gives nullopt.
    ss << in.rdbuf();
    return ss.str();
}

std::optional<std::string> Resources::LoadText(const std::string& name) {
    // Each extension is tried in every root before the next one, so a.json in the last root wins
    // over a.txt in the first.
    for (const char* ext : {".json", ".txt", ""})
        if (auto p = Find("resources/" + name + ext)) return ReadFile(*p);
    return std::nullopt;
}

int Resources::UnloadUnusedAssets() {
    std::vector<std::shared_ptr<void>> dropped;  // released outside the lock: a resource may hold others
    {
        std::lock_guard lock(Mutex());
        auto& cache = Cache();
        for (auto it = cache.begin(); it != cache.end();) {
            // A count of 1 means only the cache holds it. A texture held by a cached material has
            // a count of 2 and stays, even if that material is dropped in this pass; a second call
            // can then drop it.
            if (it->second.use_count() == 1) {
                dropped.push_back(std::move(it->second));
                it = cache.erase(it);
            } else {
                ++it;
            }
        }
    }
    return static_cast<int>(dropped.size());
}

void Resources::ClearCache() {
    std::lock_guard lock(Mutex());
    Cache().clear();
}

std::optional<fs::path> Resources::FindTemplate(const std::string& name) {
    // A match under templates/ in any root comes before one under resources/ in an earlier root.
    if (auto p = Find("templates/" + name + ".json")) return p;
    return Find("resources/" + name + ".json");
}

namespace {
// A built object under parent (woken when the parent is live) or as a root of the active scene.
GameObject* Place(std::unique_ptr<GameObject> built, Transform* parent) {
    if (parent) {
        // Ownership leaves the unique_ptr here, so the returned pointer is only a reference to the
        // placed object.
        GameObject* raw = built.release();
        raw->GetTransform().SetParent(parent, false);
        return raw;
    }
    return Runtime::Current().AddRoot(std::move(built));
}
}  // namespace

GameObject* Resources::Instantiate(const std::string& templateName, Transform* parent) {
    std::string error;
    auto built = SceneLoader::BuildTemplate(templateName, error);
    if (!built) {
        Log::Error("Could not create '" + templateName + "': " + error);
        return nullptr;
    }
    return Place(std::move(built), parent);
}

// The temporary plan lives until the inner call returns, long enough for its single copy.
GameObject* Resources::Instantiate(const GameObject& original, Transform* parent) { return Instantiate(ObjectCopyPlan(original), parent); }

GameObject* Resources::Instantiate(const ObjectCopyPlan& plan, Transform* parent) {
    std::string error;
    auto copy = plan.Copy(error);
    if (!copy) {
        Log::Error("Could not copy '" + plan.Original().Name() + "': " + error);
        return nullptr;
    }
    return Place(std::move(copy), parent);
}

}  // namespace engine
