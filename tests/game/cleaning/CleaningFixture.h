/*
 * Prepares a clean state for each cleaning test and builds the wired parts of a level: the HUD,
 * the task system, the player with tools, and a sound manager. Every builder creates its objects,
 * adds the components, fills in their references and returns raw pointers for the test to use. No
 * builder runs a frame, so a test can still change fields before the first one. Settings, input
 * and the mop flag are shared by the whole process, which is why the constructor resets them.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/CleaningTaskHandler.h"
#include "game/ClientMessagesHandler.h"
#include "game/DeadbodyTaskHandler.h"
#include "game/Dustbin.h"
#include "game/GameTypes.h"
#include "game/Mop.h"
#include "game/PickableTaskHandler.h"
#include "game/PlayerController.h"
#include "game/RadialMenu.h"
#include "game/SoundManager.h"
#include "game/Sponge.h"
#include "game/TaskSystemHandler.h"
#include "game/TrashTaskHandler.h"
#include "game/UIHandler.h"
#include "game/WaterBucket.h"
#include "tests/common/SceneFixture.h"

namespace cleaningtest {

// A runtime with the game's types, an empty store, fresh input, and builders for the parts of a
// level that the cleaning tools work with.
class CleaningFixture : public testing_support::SceneFixture {
protected:
    // Done in the constructor, so a test class can override SetUp without calling this one. A
    // fixture is made for each test, so RegisterTypes has to bear being called repeatedly in one
    // process.
    CleaningFixture() {
        game::RegisterTypes();
        engine::Settings::DeleteAll();
        engine::Input::Reset();
        engine::Input::SetMobilePlatform(false);
        game::RadialMenu::isMop = false;
    }
    // Runs before the base fixture's destructor, so keys or the mobile flag set by a test are gone
    // before the scene is taken down and before the next test starts.
    ~CleaningFixture() override {
        engine::Input::Reset();
        engine::Input::SetMobilePlatform(false);
    }

    // A silent clip of the given length in seconds.
    static std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float seconds) {
        int rate = 1000;
        // The length comes from the sample count and not from the empty data: 0.25 seconds give
        // 250 samples at this rate. The cast cuts off fractions, so less than a millisecond gives
        // 0.
        return std::make_shared<engine::AudioClip>(name, static_cast<int>(seconds * rate), 1, rate, std::vector<float>{});
    }

    // The HUD: hand, Drop and Place buttons (hidden) and the objective panel (hidden).
    struct Hud {
        game::UIHandler* ui;
        engine::Button* hand;
        engine::Button* drop;
        engine::Button* place;
        engine::GameObject* objectivePanel;
        engine::Text* objectiveText;
    };
    Hud MakeHud() {
        auto* root = engine::GameObject::Create("HUD");
        auto button = [&](const char* name) {
            auto* o = engine::GameObject::Create(name, &root->GetTransform());
            // Switched off before the Button is added, so the component is not on an active object
            // at any point of the setup.
            o->SetActive(false);
            return o->AddComponent<engine::Button>();
        };
        Hud h;
        h.hand = button("Hand");
        h.drop = button("Drop");
        h.place = button("Place");
        h.objectivePanel = engine::GameObject::Create("Objective", &root->GetTransform());
        h.objectivePanel->SetActive(false);
        // A sibling of the panel and not its child, so hiding the panel leaves the text object
        // active.
        h.objectiveText = engine::GameObject::Create("ObjectiveText", &root->GetTransform())->AddComponent<engine::Text>();
        // Added last, when the children exist; its references are filled in before the caller can
        // run a frame.
        h.ui = root->AddComponent<game::UIHandler>();
        h.ui->interactHandBtn = h.hand;
        h.ui->dropButton = h.drop;
        h.ui->placeButton = h.place;
        h.ui->objectivePanel = h.objectivePanel;
        h.ui->objectiveTxt = h.objectiveText;
        return h;
    }

    // The task system with its four handlers and a one-message client list; lists start empty.
    struct Tasks {
        game::TaskSystemHandler* system;
        game::CleaningTaskHandler* cleaning;
        game::PickableTaskHandler* pickable;
        game::DeadbodyTaskHandler* deadbody;
        game::TrashTaskHandler* trash;
        game::ClientMessagesHandler* messages;
        engine::GameObject* carEnter;
    };
    Tasks MakeTasks() {
        // The system and its four handlers share this object, so switching it off takes all five
        // out of play together. The messages and the car entry are objects of their own and stay
        // as they are.
        auto* o = engine::GameObject::Create("TaskSystem");
        Tasks t;
        t.cleaning = o->AddComponent<game::CleaningTaskHandler>();
        t.pickable = o->AddComponent<game::PickableTaskHandler>();
        t.deadbody = o->AddComponent<game::DeadbodyTaskHandler>();
        t.trash = o->AddComponent<game::TrashTaskHandler>();
        t.messages = engine::GameObject::Create("Messages")->AddComponent<game::ClientMessagesHandler>();
        // One default message gives the list a first entry to read; a test that needs more or
        // other text changes it afterwards.
        t.messages->clientMessages.resize(1);
        t.carEnter = engine::GameObject::Create("CarEnter");
        // Starts hidden, so a test can tell when the task system switches it on.
        t.carEnter->SetActive(false);
        t.system = o->AddComponent<game::TaskSystemHandler>();
        t.system->cleaningTaskHandler = t.cleaning;
        t.system->pickableTaskHandler = t.pickable;
        t.system->deadbodyTaskHandler = t.deadbody;
        t.system->trashTaskHandler = t.trash;
        t.system->clientMessagesHandler = t.messages;
        t.system->carEnter = t.carEnter;
        return t;
    }

    // The player with its anchors and the four tools (all put away).
    struct Player {
        game::PlayerController* controller;
        engine::Transform* hand;
        engine::Transform* bodyAnchor;
        game::Dustbin* dustbin;
        game::Mop* mop;
        game::Sponge* sponge;
        game::WaterBucket* bucket;
    };
    Player MakePlayer() {
        auto* o = engine::GameObject::Create("Player");
        Player p;
        // The hand stays at the player's own origin, while the body anchor below sits one unit up
        // and one unit ahead, so the two can be told apart by position.
        p.hand = &engine::GameObject::Create("Hand", &o->GetTransform())->GetTransform();
        p.bodyAnchor = &engine::GameObject::Create("BodyAnchor", &o->GetTransform())->GetTransform();
        p.bodyAnchor->SetLocalPosition({0, 1, 1});
        auto tool = [&](const char* name) {
            auto* t = engine::GameObject::Create(name, &o->GetTransform());
            // Put away before its component is added, so a tool does not begin as active.
            t->SetActive(false);
            return t;
        };
        p.dustbin = tool("Dustbin")->AddComponent<game::Dustbin>();
        p.mop = tool("Mop")->AddComponent<game::Mop>();
        p.sponge = tool("Sponge")->AddComponent<game::Sponge>();
        p.bucket = tool("Bucket")->AddComponent<game::WaterBucket>();
        // The anchors and tools are children of this same object, so they move with the player and
        // go when it is destroyed.
        p.controller = o->AddComponent<game::PlayerController>();
        p.controller->pickupObject = p.hand;
        p.controller->deadbodyPickupObject = p.bodyAnchor;
        p.controller->myDustbin = p.dustbin;
        p.controller->myMop = p.mop;
        p.controller->mySponge = p.sponge;
        p.controller->myWaterBucket = p.bucket;
        return p;
    }

    // A sound manager whose table holds the given rows.
    game::SoundManager* MakeSoundManager(std::vector<game::Sounds> rows) {
        auto* o = engine::GameObject::Create("SoundManager");
        auto* bg = engine::GameObject::Create("Music", &o->GetTransform())->AddComponent<engine::AudioSource>();
        auto* manager = o->AddComponent<game::SoundManager>();
        // Every manager gets a table of its own, so changing the rows in one test cannot affect
        // another manager.
        manager->data = std::make_shared<game::SoundData>();
        manager->data->sounds = std::move(rows);
        // The music source is a child without a clip, so the manager has something to play through
        // while the scene starts silent.
        manager->BG = bg;
        return manager;
    }
    static game::Sounds Row(game::SoundName name, std::shared_ptr<engine::AudioClip> clip, bool loop = false) {
        game::Sounds r;
        // The text is derived from the enum value, so the row's two names agree whichever of them
        // is used to find it.
        r.name = game::SoundNameText(name);
        r.soundName = name;
        r.clip = std::move(clip);
        r.loop = loop;
        return r;
    }

    // Children of an object that are not being destroyed.
    static int LiveChildren(engine::GameObject& o) {
        int n = 0;
        // Objects waiting to be destroyed can still be in the child list, so its plain size could
        // be too high right after a Destroy. Grandchildren are not counted.
        for (auto& c : o.ChildObjects())
            if (!c->IsDestroyPending()) ++n;
        return n;
    }
};

}  // namespace cleaningtest
