#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "game/Sounds.h"

namespace game {

// The sound table, a resource loaded by name (resources/<name>.json); several rows may share
// one soundName.
struct SoundData {
    bool SetName = false;  // editor request: fill each row's name from its soundName
    std::vector<Sounds> sounds;

    // Carries out the editor request, if any.
    void OnValidate();

    // The resource loader: null, with a log line naming the file and the fault, when the file
    // is missing or malformed.
    static std::shared_ptr<SoundData> Load(const std::string& name);

    static void Reflect(engine::TypeBuilder<SoundData>& t) {
        t.Field("SetName", &SoundData::SetName).Field("sounds", &SoundData::sounds);
    }
};

}  // namespace game
