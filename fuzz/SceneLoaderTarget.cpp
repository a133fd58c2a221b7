// Scene files as a level author (or a hostile one) writes them: any text is refused with log
// lines or built, never a crash, a hang or a sanitizer report.
#include <cstdint>
#include <string>

#include "engine/core/SceneLoader.h"
#include "fuzz/GameRuntime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GameRuntime();  // every component type registered
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto scene = engine::SceneLoader::BuildSceneFromText(text, "fuzz.json", error);
    if (!scene && error.empty()) __builtin_trap();  // a refusal always says why
    auto object = engine::SceneLoader::BuildObjectFromText(text, "fuzz-template.json", error);
    return 0;
}
