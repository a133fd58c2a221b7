/*
 * Pins down how a SoundManager turns a sound name into playing audio: a table row supplies the
 * clip, which then plays on a temporary child object, on a source of the target passed in, or, for
 * music, on the manager's BG source. The tests typically build a manager from a few rows, call
 * PlaySound or a level setter, advance frames and inspect the manager's children. Effects are
 * therefore observed as live child objects, whose lifetime follows game time. The level setters
 * write to engine::Settings, and sounds started later take their volume from there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "game/SharedPref.h"
#include "tests/game/cleaning/CleaningFixture.h"

using namespace game;

namespace {

class SoundManagerTest : public cleaningtest::CleaningFixture {
protected:
    // The newest temporary effect object's source, or null.
    engine::AudioSource* LastEffect(SoundManager& m) {
        // Scanning from the back finds the newest effect because new children come last. Objects
        // waiting for destruction are passed over, as they can still be in the child list after
        // their sound has ended.
        auto& children = m.GetGameObject().ChildObjects();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (!(*it)->IsDestroyPending() && (*it)->Name() != "Music")
                return (*it)->GetComponent<engine::AudioSource>();
        return nullptr;
    }
    // Holds just for a manager that owns a music player. For a bare one with no children it would
    // give -1, so the test of such a manager counts LiveChildren directly.
    int Effects(SoundManager& m) { return LiveChildren(m.GetGameObject()) - 1; }  // less the music player
};

TEST_F(SoundManagerTest, OfTwoRowsWithOneNameOnlyTheLastOnesClipPlays) {
    auto first = Clip("first", 1), second = Clip("second", 1);
    SoundManager* m = MakeSoundManager({Row(SoundName::ButtonClick, first), Row(SoundName::ButtonClick, second)});
    m->PlaySound(SoundName::ButtonClick);
    ASSERT_EQ(Effects(*m), 1);
    engine::AudioSource* s = LastEffect(*m);
    EXPECT_EQ(s->clip, second);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_FALSE(s->playOnAwake);
}

TEST_F(SoundManagerTest, StartPlaysTheBackgroundRowOnTheMusicPlayer) {
    auto music = Clip("music", 5);
    SoundManager* m = MakeSoundManager({Row(SoundName::ButtonClick, Clip("c", 1)), Row(SoundName::Background, music, true)});
    // The music is put on BG in the manager's Start, which needs a frame to run.
    Frames(1);
    EXPECT_EQ(m->BG->clip, music);
    EXPECT_TRUE(m->BG->loop);
    EXPECT_TRUE(m->BG->IsPlaying());
    EXPECT_EQ(Effects(*m), 0) << "music plays on BG, not on a temporary object";
}

TEST_F(SoundManagerTest, ATemporaryEffectObjectGoesAfterTheClipsLengthInGameTime) {
    SoundManager* m = MakeSoundManager({Row(SoundName::Pickup, Clip("pickup", 0.5f))});
    Frames(1);
    m->PlaySound(SoundName::Pickup);
    // The clip lasts 0.5 s: at 0.4 s the object must still be there, and at 0.4 + 0.2 = 0.6 s it
    // must be gone.
    Step(0.4);
    EXPECT_EQ(Effects(*m), 1);
    Step(0.2);
    EXPECT_EQ(Effects(*m), 0);

    // Game time stopped: the object waits for it.
    m->PlaySound(SoundName::Pickup);
    // The time scale is global, so it has to be back at 1 before anything else relies on time. The
    // check in between is an EXPECT, which lets the test go on and restore it even when the check
    // fails.
    engine::Time::SetTimeScale(0);
    Step(2.0);
    EXPECT_EQ(Effects(*m), 1);
    engine::Time::SetTimeScale(1);
    Step(0.6);
    EXPECT_EQ(Effects(*m), 0);
}

TEST_F(SoundManagerTest, ALoopingEffectObjectStays) {
    SoundManager* m = MakeSoundManager({Row(SoundName::Sponge, Clip("sponge", 0.2f), true)});
    m->PlaySound(SoundName::Sponge);
    // Ten lengths of the 0.2 s clip pass, so an object removed after one length would be long
    // gone.
    Step(2.0);
    ASSERT_EQ(Effects(*m), 1);
    EXPECT_TRUE(LastEffect(*m)->IsPlaying());
}

TEST_F(SoundManagerTest, ANameWithoutARowPlaysNothingAndLeavesNoObject) {
    SoundManager* m = MakeSoundManager({Row(SoundName::ButtonClick, Clip("click", 1))});
    // The table has no Vibrate row, so the lookup misses, and the child count must still be zero a
    // frame later.
    m->PlaySound(SoundName::Vibrate);
    Frames(1);
    EXPECT_EQ(Effects(*m), 0);
}

TEST_F(SoundManagerTest, ALiveTargetPlaysOnItsOwnSourceAndIsKept) {
    auto clip = Clip("pickup", 0.1f);
    SoundManager* m = MakeSoundManager({Row(SoundName::Pickup, clip)});
    auto* target = engine::GameObject::Create("Target");
    m->PlaySound(SoundName::Pickup, target);
    auto* source = target->GetComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr) << "a source is added when the target has none";
    EXPECT_EQ(source->clip, clip);
    // The wait is ten times the 0.1 s clip. The target belongs to the caller, so the timed removal
    // used for temporary objects must not touch it.
    Step(1.0);
    EXPECT_FALSE(target->IsDestroyPending());
    EXPECT_EQ(Effects(*m), 0);

    // A destroyed target counts as none.
    engine::Ref<engine::GameObject> gone(engine::GameObject::Create("Gone"));
    engine::Destroy(gone.Get());
    Frames(1);
    m->PlaySound(SoundName::Pickup, gone);
    EXPECT_EQ(Effects(*m), 1);
}

TEST_F(SoundManagerTest, AFreshInstallationPlaysAtFullVolume) {
    SoundManager* m =
        MakeSoundManager({Row(SoundName::Background, Clip("music", 5), true), Row(SoundName::Pickup, Clip("p", 1))});
    // No level is set in this test, so both volumes must come from the default of 1.
    Frames(1);
    m->PlaySound(SoundName::Pickup);
    EXPECT_FLOAT_EQ(m->BG->volume, 1.0f);
    EXPECT_FLOAT_EQ(LastEffect(*m)->volume, 1.0f);
}

TEST_F(SoundManagerTest, TheSoundLevelReachesOnlyEffectsStartedAfterIt) {
    // The 5 s clip keeps the first effect alive through the whole test, so its volume can be
    // compared before and after the level changes.
    SoundManager* m = MakeSoundManager({Row(SoundName::Pickup, Clip("p", 5))});
    m->PlaySound(SoundName::Pickup);
    engine::AudioSource* playing = LastEffect(*m);
    m->SetSoundLevel(0.3f);
    EXPECT_FLOAT_EQ(playing->volume, 1.0f);
    // The fallback of -1 differs from the expected level, so an entry that was never stored cannot
    // pass as 0.3.
    EXPECT_FLOAT_EQ(engine::Settings::GetFloat(SharedPref::SoundLevel, -1), 0.3f);
    m->PlaySound(SoundName::Pickup);
    EXPECT_FLOAT_EQ(LastEffect(*m)->volume, 0.3f);
}

TEST_F(SoundManagerTest, TheMusicLevelChangesTheRunningMusicAtOnceAndIsStored) {
    SoundManager* m = MakeSoundManager({Row(SoundName::Background, Clip("music", 5), true)});
    Frames(1);
    m->SetMusicLevel(0.4f);
    EXPECT_FLOAT_EQ(m->BG->volume, 0.4f);
    EXPECT_TRUE(m->BG->IsPlaying());
    EXPECT_FLOAT_EQ(engine::Settings::GetFloat(SharedPref::MusicLevel, -1), 0.4f);
    m->PlayBG(SoundName::Background);
    EXPECT_FLOAT_EQ(m->BG->volume, 0.4f) << "music started later uses the stored level";
}

TEST_F(SoundManagerTest, AManagerWithoutItsSceneFieldsLogsInsteadOfFailing) {
    // As a bare manager that Instance() created would be: no table, no music player.
    auto* bare = engine::GameObject::Create("Bare")->AddComponent<SoundManager>();
    Frames(1);
    bare->PlaySound(SoundName::Pickup);
    Frames(1);
    EXPECT_EQ(LiveChildren(bare->GetGameObject()), 0);

    // A table with music but no music player.
    bare->data = std::make_shared<SoundData>();
    bare->data->sounds = {Row(SoundName::Background, Clip("music", 1), true)};
    bare->PlayBG(SoundName::Background);
    EXPECT_TRUE(log->ContainsPart("no BG audio source"));
    // With no source to apply it to, the level must still be stored.
    bare->SetMusicLevel(0.5f);
    EXPECT_FLOAT_EQ(engine::Settings::GetFloat(SharedPref::MusicLevel, -1), 0.5f);
}

TEST_F(SoundManagerTest, TheEditorRequestsFillTheRowNamesAndPlayAClick) {
    SoundManager* m = MakeSoundManager({Row(SoundName::ButtonClick, Clip("click", 1))});
    m->data->sounds.push_back(Row(SoundName::Pickup, Clip("p", 1)));
    // Clearing the names first means that the texts found below can come only from OnValidate,
    // which derives them from each row's soundName.
    for (auto& row : m->data->sounds) row.name.clear();
    m->data->SetName = true;
    m->data->OnValidate();
    EXPECT_FALSE(m->data->SetName);
    EXPECT_EQ(m->data->sounds[0].name, "ButtonClick");
    EXPECT_EQ(m->data->sounds[1].name, "Pickup");

    // The flag works as a one-shot button: OnValidate sees it set, plays the click and clears it
    // again.
    m->test = true;
    m->OnValidate();
    EXPECT_FALSE(m->test);
    EXPECT_EQ(Effects(*m), 1);
}

TEST_F(SoundManagerTest, TheTableLoadsByNameAndABrokenOneIsRefusedWithItsName) {
    LoadSceneText(R"({"objects": []})", "Empty");  // makes the scene folder an asset root
    namespace fs = std::filesystem;
    fs::path root = engine::Resources::Roots().front();
    fs::create_directories(root / "resources");
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete on disk before Load reads them.
    std::ofstream(root / "resources" / "GoodSounds.json")
        << R"({"sounds": [{"name": "Click", "soundName": "ButtonClick", "clip": "click", "loop": false}]})";
    std::ofstream(root / "resources" / "BadSounds.json") << R"({"sounds": [{"soundName": "Clack"}]})";

    auto good = engine::Resources::Load<SoundData>("GoodSounds");
    ASSERT_TRUE(good);
    ASSERT_EQ(good->sounds.size(), 1u);
    EXPECT_EQ(good->sounds[0].soundName, SoundName::ButtonClick);
    ASSERT_TRUE(good->sounds[0].clip);
    EXPECT_GT(good->sounds[0].clip->Length(), 0.0f);

    // One unknown soundName refuses the whole table rather than dropping the row, and the log must
    // give both the table's name and the bad value.
    EXPECT_FALSE(engine::Resources::Load<SoundData>("BadSounds"));
    EXPECT_TRUE(log->ContainsPart("BadSounds"));
    EXPECT_TRUE(log->ContainsPart("Clack"));
}

}  // namespace
