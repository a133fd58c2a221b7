/*
 * Gives a test its own runtime, services and log capture, and loads scenes from JSON text. The
 * text is written to a temporary folder that becomes the first asset root, and the scene then goes
 * through the runtime's build list and loader.
 */
#include "tests/common/SceneFixture.h"

#include <filesystem>
#include <fstream>

#include "engine/EngineTypes.h"
#include "engine/core/Resources.h"

namespace testing_support {

SceneFixture::SceneFixture() {
    engine::Log::SetEcho(std::getenv("SCRUBLINE_TEST_LOG") != nullptr);
    engine::RegisterTypes();
    log = std::make_unique<engine::LogCapture>();
    runtime = std::make_unique<engine::Runtime>();
    TestServicesOptions options;
    options.folder = servicesFolder.Path();
    services = InstallTestServices(*runtime, options);
}

SceneFixture::~SceneFixture() {
    // The runtime goes first, so lines written while it shuts down still find the log capture
    // alive.
    runtime.reset();
    log.reset();
}

const std::filesystem::path& SceneFixture::SceneFolder() {
    // One folder serves every fixture in the process, because the asset root added for it is not
    // removed when a fixture ends.
    static const test::TempFolder folder;
    return folder.Path();
}

engine::Scene& SceneFixture::LoadSceneText(const std::string& json, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path& dir = SceneFolder();
    fs::create_directories(dir / "scenes");
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // scene is loaded.
    std::ofstream(dir / "scenes" / (name + ".json")) << json;
    auto roots = engine::Resources::Roots();
    // Skipping the call when the folder already leads keeps repeated loads from adding it again.
    if (roots.empty() || roots.front() != dir) engine::Resources::AddRootFirst(dir);
    int index = runtime->BuildIndexOf(name);
    // A name used before keeps its index and only its file is rewritten; a new name is appended
    // and takes the last index.
    if (index < 0) {
        runtime->Build().push_back({name, "scenes/" + name + ".json"});
        index = runtime->SceneCountInBuild() - 1;
    }
    runtime->LoadScene(index);
    runtime->Frame();
    return runtime->ActiveScene();
}

engine::GameObject* SceneFixture::Obj(const std::string& name) const {
    engine::GameObject* found = nullptr;
    for (engine::Scene* s : runtime->LoadedScenes())
        for (auto& root : s->roots) {
            root->VisitDown(true, [&](const engine::GameObject& o) {
                // Objects awaiting destruction are passed over, so a living one of the same name
                // can still be found.
                if (o.Name() == name && !o.IsDestroyPending()) found = const_cast<engine::GameObject*>(&o);
                return found == nullptr;
            });
            if (found) return found;
        }
    return found;
}

}  // namespace testing_support
