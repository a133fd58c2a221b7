#pragma once
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "tests/common/SceneFixture.h"

namespace gametest {

using Json = nlohmann::ordered_json;

// A fresh runtime with the game's types, an empty store, and helpers that play the scene as a
// person would: turn the eye, touch HUD buttons.
class GameFixture : public testing_support::SceneFixture {
protected:
    GameFixture();

    // Loads the scene and fails the test when the file was refused.
    void Load(const Json& scene);
    bool Active(const std::string& name);
    // Turns the eye towards an object's (or a point's) position and runs one frame.
    void LookAt(const std::string& name);
    void LookAt(const glm::vec3& point);
    // A touch that begins and ends at the centre of an object's rectangle.
    void Tap(const std::string& name);
    int Listeners(const std::string& buttonName);
    // Looks at the object, presses the hand button and waits for the pick move to end.
    void Pick(const std::string& name);
};

// The standard level: player (eye with hand and body anchors), systems (ray, player), HUD (hand,
// Drop and Place buttons, centre dot, two cash texts, objective panel, task rows with `rowSlots`
// slots), the task system with its four handlers (empty lists), one client message and an
// inactive car-enter trigger.
Json StandardScene(int rowSlots = 4);
// A misplaced object (collider, body without gravity, interactable bound to PickMe, outline) and
// its inactive spot (trigger, gaze-only interactable bound to the spot's operations, a marker
// child), added to the pickable task.
void AddMisplaced(Json& scene, const std::string& name, const std::string& type, glm::vec3 position,
                  const std::string& spot, glm::vec3 spotPosition, bool addToTask = true);
// A plain spot of a type (as above, without an object).
void AddSpot(Json& scene, const std::string& spot, const std::string& type, glm::vec3 position);
// A point 2 units from the eye at a compass angle (0 ahead, 90 right), at eye height.
glm::vec3 Around(float degrees);
// The standard level with a lamp ahead (its spot right, a second lamp spot at 135), a big clock
// left (its spot behind), a body at 315 and two body zones (225 and 45); lamp and clock make up
// the pickable task, the body the body task.
Json CarryScene();
// The object with this id, wherever it sits in the scene's tree.
Json& Node(Json& scene, const std::string& id);
Json& ComponentOf(Json& node, const std::string& type);

}  // namespace gametest
