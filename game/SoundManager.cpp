/*
 * Looks rows up by name in the sound table and loads each match into an audio source: the fixed
 * music player for PlayBG, a given or temporary object for PlaySound. Volume is read from the
 * settings at the moment a sound starts, so a stored level reaches effects without a link to their
 * sources. Only the music source is also changed while it plays.
 */
#include "game/SoundManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Settings.h"
#include "game/SharedPref.h"

namespace game {

namespace {

// Sets a source up for one row and starts it.
void PlayRow(engine::AudioSource& source, const Sounds& row, float volume) {
    source.loop = row.loop;
    source.playOnAwake = false;
    source.clip = row.clip;
    source.volume = volume;
    source.Play();
}

}  // namespace

void SoundManager::Start() { PlayBG(SoundName::Background); }

void SoundManager::PlayBG(SoundName name) {
    if (!data) return;
    for (const Sounds& row : data->sounds) {
        if (row.soundName != name) continue;
        // Tested inside the loop, so a missing player is reported only when the table has a row of
        // that name.
        if (!BG) {
            engine::Log::Error("SoundManager '" + GetGameObject().Name() + "': no BG audio source for " +
                               SoundNameText(name));
            return;
        }
        PlayRow(*BG, row, engine::Settings::GetFloat(SharedPref::MusicLevel, 1.0f));
    }
}

void SoundManager::PlaySound(SoundName name, engine::Ref<engine::GameObject> targetObj) {
    // Decides the clean-up below: an object the caller passed in is not destroyed here and keeps
    // any source added to it.
    const bool created = !targetObj;
    engine::GameObject* target = targetObj.Get();
    if (created) target = engine::GameObject::Create(SoundNameText(name), &GetTransform());
    auto* source = target->GetComponent<engine::AudioSource>();
    if (!source) source = target->AddComponent<engine::AudioSource>();

    bool matched = false;
    if (data)
        for (const Sounds& row : data->sounds) {
            if (row.soundName != name) continue;
            matched = true;
            PlayRow(*source, row, engine::Settings::GetFloat(SharedPref::SoundLevel, 1.0f));
        }

    if (!created) return;
    if (!matched) {
        engine::Destroy(target);
        return;
    }
    // A looping sound has no end, so its temporary object stays. With several matching rows the
    // source holds the last one's loop and clip, and those set the lifetime.
    if (!source->loop) {
        // A row without a clip plays nothing; its object goes at once.
        float length = source->clip ? source->clip->Length() : 0.0f;
        StartCoroutine(DestroyObject(engine::Ref<engine::GameObject>(target), length));
    }
}

void SoundManager::SetMusicLevel(float level) {
    engine::Settings::SetFloat(SharedPref::MusicLevel, level);
    if (BG) BG->volume = level;
}

void SoundManager::SetSoundLevel(float level) { engine::Settings::SetFloat(SharedPref::SoundLevel, level); }

engine::Routine SoundManager::DestroyObject(engine::Ref<engine::GameObject> obj, float time) {
    co_await engine::WaitForSeconds{time};
    // Tested after the wait, because the object may have been destroyed in the meantime.
    if (obj) engine::Destroy(obj.Get());
}

void SoundManager::OnValidate() {
    if (!test) return;
    test = false;
    PlaySound(SoundName::ButtonClick);
}

}  // namespace game
