/*
 * Loads a sound table from a JSON resource and derives its row names from soundName.
 */
#include "game/SoundData.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace game {

// SetName acts as a one-shot switch, cleared before the names are rewritten.
void SoundData::OnValidate() {
    if (!SetName) return;
    SetName = false;
    for (auto& row : sounds) row.name = SoundNameText(row.soundName);
}

// Returns null on failure; only a parse error is logged here.
std::shared_ptr<SoundData> SoundData::Load(const std::string& name) {
    auto text = engine::Resources::LoadText(name);
    if (!text) return nullptr;
    auto table = std::make_shared<SoundData>();
    std::string error;
    if (!engine::JsonRecord::FromJson(*text, *table, &error)) {
        engine::Log::Error("Sound table '" + name + "': " + error);
        return nullptr;
    }
    return table;
}

}  // namespace game
