// The runtime's scenes: the build list, loads that are built and then activated one per frame.
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneLoader.h"

namespace engine {

// The active scene comes first; its pointer is null while ActivateLoadedScene tears down the old
// scene.
std::vector<Scene*> Runtime::LoadedScenes() { return {activeScene.get(), persistentScene.get()}; }

// Returns the first match when a name is listed twice, and -1 when there is none.
int Runtime::BuildIndexOf(const std::string& name) const {
    for (size_t i = 0; i < build.size(); ++i)
        if (build[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AsyncOperation> Runtime::LoadSceneAsync(const std::string& name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it is not in the build list.");
        auto op = std::make_shared<AsyncOperation>();
        // A refused load is done at once with progress still 0, so code waiting for isDone does
        // not hang.
        op->isDone = true;
        return op;
    }
    return LoadSceneAsync(index);
}

std::shared_ptr<AsyncOperation> Runtime::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    if (buildIndex < 0 || buildIndex >= SceneCountInBuild()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it is not in the build list.");
        op->isDone = true;
        return op;
    }
    // Queues copies of the entry's data; the file is read later, in ProcessLoads.
    auto& entry = build[static_cast<size_t>(buildIndex)];
    PendingLoad load;
    load.name = entry.name;
    load.path = entry.path;
    load.buildIndex = buildIndex;
    load.op = op;
    loads.push_back(std::move(load));
    return op;
}

void Runtime::ProcessLoads() {
    while (!loads.empty()) {
        PendingLoad& load = loads.front();
        // Builds once: a load held back by allowSceneActivation comes through here again on later
        // calls with its scene ready.
        if (!load.built && !load.failed) {
            std::string error;
            load.built = SceneLoader::BuildScene(load.path, error);
            if (!load.built) {
                load.failed = true;
                Log::Error("Scene '" + load.name + "' couldn't be loaded: " + error);
                if (onSceneRefused) onSceneRefused(load.name, error);
            } else {
                load.built->name = load.name;
                load.built->buildIndex = load.buildIndex;
                load.built->path = load.path;
                load.built->handle = nextSceneHandle++;
                load.op->progress = 0.9f;
            }
        }
        if (load.failed) {
            load.op->isDone = true;
            loads.erase(loads.begin());
            // A failed load does not use up the frame's activation; the next in the queue is tried
            // right away.
            continue;
        }
        // Loads run strictly in order, so one that waits for permission also holds back those
        // behind it.
        if (!load.op->allowSceneActivation) return;
        // Moved out before the erase, which ends the life of the element that load refers to.
        PendingLoad taken = std::move(load);
        loads.erase(loads.begin());
        ActivateLoadedScene(taken);
        return;  // one activation per frame
    }
}

void Runtime::ActivateLoadedScene(PendingLoad& load) {
    // Needs an active scene to replace. The old one is torn down and freed before the new one
    // takes its place.
    std::unique_ptr<Scene> old = std::move(activeScene);
    for (auto& root : old->roots) Teardown(*root);
    old.reset();
    activeScene = std::move(load.built);
    for (auto& root : activeScene->roots) root->scene = activeScene.get();
    // Attach may change the scene's root list, so the loop runs over a copy and skips roots that
    // an earlier Attach destroyed.
    std::vector<GameObject*> roots;
    for (auto& root : activeScene->roots) roots.push_back(root.get());
    for (GameObject* root : roots)
        if (IsAlive(root)) Attach(*root);
    load.op->progress = 1.0f;
    load.op->isDone = true;
    if (onSceneActivated) onSceneActivated(*activeScene);
}

}  // namespace engine
