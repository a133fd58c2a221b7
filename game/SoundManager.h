#pragma once
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "game/SingletonDoNotDestroy.h"
#include "game/SoundData.h"
#include "game/SoundName.h"

namespace game {

// Plays the background music and the sound effects of the table at the stored volumes; lives
// for the whole process.
class SoundManager : public SingletonDoNotDestroy<SoundManager> {
public:
    std::shared_ptr<SoundData> data;   // the table
    engine::Ref<engine::AudioSource> BG;  // the music player
    bool test = false;                 // editor request: play ButtonClick once

    // Plays the music rows of that name on BG; the last matching row is the one heard.
    void PlayBG(SoundName name);
    // Plays an effect on targetObj, or on a temporary child of the manager that removes itself
    // after the clip's length when targetObj is empty or destroyed.
    void PlaySound(SoundName name, engine::Ref<engine::GameObject> targetObj);
    void PlaySound(SoundName name) { PlaySound(name, nullptr); }
    // Stores the level (0..1) and applies it to the running music at once.
    void SetMusicLevel(float level);
    // Stores the level (0..1) for the next effects; playing ones keep theirs.
    void SetSoundLevel(float level);
    // Waits `time` game seconds, then destroys obj when it is still live.
    engine::Routine DestroyObject(engine::Ref<engine::GameObject> obj, float time);
    // Carries out the editor request, if any.
    void OnValidate();

    void Start() override;

    static void Reflect(engine::TypeBuilder<SoundManager>& t) {
        t.Field("data", &SoundManager::data)
            .Field("BG", &SoundManager::BG)
            .Field("test", &SoundManager::test)
            .Op("PlayBG", &SoundManager::PlayBG)
            .Op("PlaySound", static_cast<void (SoundManager::*)(SoundName)>(&SoundManager::PlaySound))
            .Op("SetMusicLevel", &SoundManager::SetMusicLevel)
            .Op("SetSoundLevel", &SoundManager::SetSoundLevel);
    }
};

}  // namespace game
