/*
 * Builds test levels as JSON and plays them through gaze and touch. StandardScene makes the common
 * level, and the Add functions and CarryScene extend it in place, using Node and ComponentOf to
 * reach lists inside objects that are already built. Objects refer to one another by id string, so
 * an id must be spelled the same wherever it is used. Once a scene is loaded, the fixture's
 * helpers turn the eye or feed touches and run frames, so that the game code reacts before a test
 * checks the result.
 */
#include "tests/game/interaction/GameFixture.h"

#include <cmath>
#include <functional>

#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/GameTypes.h"
#include "game/RaycastHandler.h"

namespace gametest {

namespace {

Json Vec(glm::vec3 v) { return Json::array({v.x, v.y, v.z}); }

Json Rect(glm::vec2 position, glm::vec2 size) {
    return {{"type", "RectTransform"},
            {"anchoredPosition", Json::array({position.x, position.y})},
            {"sizeDelta", Json::array({size.x, size.y})}};
}

// Starts inactive, so that a test can tell when the game offers the button.
Json HudButton(const std::string& id, glm::vec2 position) {
    return {{"id", id},
            {"name", id},
            {"active", false},
            {"components", Json::array({Rect(position, {120, 120}), {{"type", "Image"}}, {{"type", "Button"}}})}};
}

// Labels are not raycast targets, so they don't catch touches meant for a button.
Json HudText(const std::string& id, glm::vec2 position) {
    return {{"id", id},
            {"name", id},
            {"components", Json::array({Rect(position, {200, 40}), {{"type", "Text"}, {"raycastTarget", false}}})}};
}

// Names the component as well as the object, because the targets carry several components and the
// operation belongs to one of them.
Json Binding(const std::string& target, const std::string& component, const std::string& op) {
    return {{"target", target}, {"component", component}, {"op", op}};
}

// Searches depth first and stops at the first match, so a duplicate id further on is never
// reached. The result points into the tree itself, so callers can edit the node in place.
bool FindNode(Json& node, const std::string& id, Json*& out) {
    if (node.is_object() && node.value("id", "") == id) {
        out = &node;
        return true;
    }
    // The contains check matters: indexing a missing key on a mutable JSON object would insert a
    // null "children" entry into the scene.
    if (node.is_object() && node.contains("children"))
        for (auto& c : node["children"])
            if (FindNode(c, id, out)) return true;
    return false;
}

}  // namespace

GameFixture::GameFixture() {
    game::RegisterTypes();
    // Stored settings and the platform flag are static state, so both are put into a known
    // condition before each test.
    engine::Settings::DeleteAll();
    engine::Input::SetMobilePlatform(false);
}

void GameFixture::Load(const Json& scene) {
    LoadSceneText(scene.dump());
    // StandardScene always contains Systems, so its absence means that the load failed; a scene
    // written by hand needs an object of that name too. The lambda that gathers the log runs only
    // when the assertion fails.
    ASSERT_NE(Obj("Systems"), nullptr) << "scene refused:\n" << [&] {
        std::string all;
        for (auto& t : log->Texts()) all += t + "\n";
        return all;
    }();
}

// Reads the object's own flag only. A child with its flag set counts as active here even while its
// parent is switched off.
bool GameFixture::Active(const std::string& name) {
    engine::GameObject* o = Obj(name);
    return o && o->ActiveSelf();
}

void GameFixture::LookAt(const std::string& name) {
    engine::GameObject* o = Obj(name);
    ASSERT_NE(o, nullptr) << name;
    LookAt(o->GetTransform().Position());
}

void GameFixture::LookAt(const glm::vec3& point) {
    // Only the eye turns, and the hand and body anchors turn with it as its children. The frame
    // afterwards lets the game react to the new direction before the caller checks anything.
    Obj("Eye")->GetTransform().LookAt(point);
    Frames(1);
}

// Press and release are fed in separate frames. Whether the object is active is not checked, so a
// test can also tap the place where a hidden button lies.
void GameFixture::Tap(const std::string& name) {
    auto* rect = Get<engine::RectTransform>(name);
    ASSERT_NE(rect, nullptr) << name;
    // The centre is read once, so the release lands on the same point even if the press moves or
    // hides the object.
    glm::vec2 at = rect->ScreenCenter();
    engine::InputState press;
    press.touches.push_back({0, at, engine::TouchPhase::Began});
    engine::Input::Feed(press);
    Frames(1);
    engine::InputState release;
    release.touches.push_back({0, at, engine::TouchPhase::Ended});
    engine::Input::Feed(release);
    Frames(1);
}

// The order matters: looking at the object is what makes the game offer the hand button, and the
// tap then uses it. The wait covers the move into the hand.
void GameFixture::Pick(const std::string& name) {
    LookAt(name);
    Tap("HandBtn");
    Step(0.6);
}

// Returns -1 for a missing button, which keeps that case apart from a button with 0 listeners.
int GameFixture::Listeners(const std::string& buttonName) {
    auto* b = Get<engine::Button>(buttonName);
    return b ? b->onClick.ListenerCount() : -1;
}

// The reference points into the scene. Pushing to an array that holds the node may move it, so
// fetch it again after adding objects. An unknown id throws instead of creating an entry.
Json& Node(Json& scene, const std::string& id) {
    Json* out = nullptr;
    for (auto& o : scene["objects"])
        if (FindNode(o, id, out)) return *out;
    throw std::runtime_error("no object " + id);
}

// Returns the first component of the type; a second one of the same type on that node can't be
// reached this way.
Json& ComponentOf(Json& node, const std::string& type) {
    for (auto& c : node["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("no component " + type);
}

Json StandardScene(int rowSlots) {
    Json rows = Json::array(), descriptions = Json::array(), amounts = Json::array(), slots = Json::array();
    // Each pass adds one row and one entry to each of the three id lists, so index i means the
    // same row in all of them. Rows are 50 units apart: row 0 has its texts at y 200 and row 3 at
    // y 50. With 0 slots all lists stay empty.
    for (int i = 0; i < rowSlots; ++i) {
        std::string n = std::to_string(i);
        rows.push_back({{"id", "row" + n},
                        {"name", "Row" + n},
                        {"active", false},
                        {"components", Json::array({Rect({0, 0}, {300, 40})})},
                        {"children", Json::array({HudText("RowText" + n, {-300, 200.f - 50 * i}),
                                                  HudText("RowCount" + n, {-100, 200.f - 50 * i})})}});
        descriptions.push_back("RowText" + n);
        amounts.push_back("RowCount" + n);
        slots.push_back("row" + n);
    }
    // The UIHandler fields name children declared further down. The three buttons are 120 units
    // square and don't overlap: Drop covers y -360 to -240 and Place -160 to -40, so a tap at one
    // centre can't hit another.
    Json hud = {
        {"id", "hud"},
        {"name", "HUD"},
        {"components",
         Json::array({{{"type", "Canvas"}},
                      {{"type", "UIHandler"},
                       {"interactHandBtn", "HandBtn"},
                       {"dropButton", "DropBtn"},
                       {"placeButton", "PlaceBtn"},
                       {"centerDot", "CenterDot"},
                       {"cashTxt", Json::array({"Cash0", "Cash1"})},
                       {"objectivePanel", "ObjectivePanel"},
                       {"objectiveTxt", "ObjectiveText"},
                       {"levelCompletePanel", "LevelComplete"}}})},
        {"children",
         Json::array({HudButton("HandBtn", {600, -300}), HudButton("DropBtn", {-600, -300}),
                      HudButton("PlaceBtn", {-600, -100}),
                      {{"id", "CenterDot"},
                       {"name", "CenterDot"},
                       {"components", Json::array({Rect({0, 0}, {8, 8}), {{"type", "Image"}, {"raycastTarget", false}}})}},
                      HudText("Cash0", {700, 480}), HudText("Cash1", {700, 430}),
                      {{"id", "ObjectivePanel"},
                       {"name", "ObjectivePanel"},
                       {"active", false},
                       {"components", Json::array({Rect({0, 400}, {600, 60})})},
                       {"children", Json::array({HudText("ObjectiveText", {0, 0})})}},
                      {{"id", "LevelComplete"}, {"name", "LevelComplete"}, {"active", false}},
                      {{"id", "TaskRows"},
                       {"name", "TaskRows"},
                       {"active", false},
                       {"components", Json::array({Rect({0, 0}, {10, 10}),
                                                   {{"type", "TaskSystemUIHandler"},
                                                    {"descriptionTxts", descriptions},
                                                    {"amountTxts", amounts},
                                                    {"taskParents", slots}}})},
                       {"children", rows}}})}};
    // The eye is at height 1.6, the height Around uses, so gazes at its points are level. The
    // anchors hang 1.2 and 1.0 below the eye, which keeps carried things under that line of sight.
    Json player = {
        {"id", "Player"},
        {"name", "Player"},
        {"children",
         Json::array({{{"id", "Eye"},
                       {"name", "Eye"},
                       {"position", Vec({0, 1.6f, 0})},
                       {"components", Json::array({{{"type", "Camera"}}})},
                       {"children", Json::array({{{"id", "Hand"}, {"name", "Hand"}, {"position", Vec({0.3f, -1.2f, 0.8f})}},
                                                 {{"id", "BodyAnchor"}, {"name", "BodyAnchor"}, {"position", Vec({0, -1.0f, 1.0f})}}})}}})}};
    // The list of final body places starts empty; CarryScene fills it in once its zones exist.
    Json systems = {{"id", "Systems"},
                    {"name", "Systems"},
                    {"components", Json::array({{{"type", "RaycastHandler"}, {"playerCamera", "Eye"}},
                                                {{"type", "PlayerController"},
                                                 {"pickupObject", "Hand"},
                                                 {"deadbodyPickupObject", "BodyAnchor"},
                                                 {"deadBodyFinals", Json::array()}}})}};
    // The four handlers sit on this same object, which is why their fields all name "Tasks". Their
    // object lists start empty and are filled by the functions that add objects.
    Json tasks = {{"id", "Tasks"},
                  {"name", "Tasks"},
                  {"components", Json::array({{{"type", "TaskSystemHandler"},
                                               {"mLevel", 0},
                                               {"carEnter", "CarEnter"},
                                               {"taskSystemUIHandler", "TaskRows"},
                                               {"clientMessagesHandler", "Mail"},
                                               {"cleaningTaskHandler", "Tasks"},
                                               {"pickableTaskHandler", "Tasks"},
                                               {"deadbodyTaskHandler", "Tasks"},
                                               {"trashTaskHandler", "Tasks"}},
                                              {{"type", "CleaningTaskHandler"}, {"cleanableObjects", Json::array()}},
                                              {{"type", "PickableTaskHandler"}, {"simpleObjectsPicker", Json::array()}},
                                              {{"type", "DeadbodyTaskHandler"}, {"deadBodies", Json::array()}},
                                              {{"type", "TrashTaskHandler"}, {"trashObjects", Json::array()}}})}};
    Json mail = {{"id", "Mail"},
                 {"name", "Mail"},
                 {"components", Json::array({{{"type", "ClientMessagesHandler"},
                                              {"clientMessages", Json::array({{{"clientName", "Ada Byrne"},
                                                                               {"clientMajboori", "Help"},
                                                                               {"bodyCount", 0},
                                                                               {"missionPayment", 300}}})}}})}};
    Json car = {{"id", "CarEnter"}, {"name", "CarEnter"}, {"active", false}};
    return {{"objects", Json::array({player, systems, hud, tasks, mail, car})}};
}

// The whole object starts inactive, collider included. The marker child has no inactive flag of
// its own, so it appears together with the spot. Both gaze events are bound to the spot's own
// SimpleObjectDroper.
void AddSpot(Json& scene, const std::string& spot, const std::string& type, glm::vec3 position) {
    scene["objects"].push_back(
        {{"id", spot},
         {"name", spot},
         {"active", false},
         {"position", Vec(position)},
         {"components",
          Json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", Vec({0.5f, 0.5f, 0.5f})}},
                       {{"type", "SimpleInteractableObj"},
                        {"canSimpleInteract", false},
                        {"instantInteractEvent", Json::array({Binding(spot, "SimpleObjectDroper", "InstantInteract")})},
                        {"instantNonInteractEvent", Json::array({Binding(spot, "SimpleObjectDroper", "InstantNonInteract")})}},
                       {{"type", "SimpleObjectDroper"}, {"myType", type}}})},
         {"children", Json::array({{{"id", spot + "Marker"}, {"name", spot + "Marker"}}})}});
}

void AddMisplaced(Json& scene, const std::string& name, const std::string& type, glm::vec3 position,
                  const std::string& spot, glm::vec3 spotPosition, bool addToTask) {
    // The picker names its spot before that spot is added below; here the id is just a string in
    // the JSON.
    scene["objects"].push_back(
        {{"id", name},
         {"name", name},
         {"position", Vec(position)},
         {"components",
          Json::array({{{"type", "BoxCollider"}, {"size", Vec({0.4f, 0.4f, 0.4f})}},
                       {{"type", "Rigidbody"}, {"useGravity", false}},
                       {{"type", "SimpleInteractableObj"},
                        {"interactEvent", Json::array({Binding(name, "SimpleObjectPicker", "PickMe")})}},
                       {{"type", "SimpleObjectPicker"}, {"myType", type}, {"myDroper", spot}},
                       {{"type", "Outline"}, {"enabled", false}}})},
         {"children", Json::array({{{"id", name + "Part"}, {"name", name + "Part"}}})}});
    // Object and spot get the same type string, so the two belong together by type as well as by
    // the myDroper id.
    AddSpot(scene, spot, type, spotPosition);
    // Without addToTask the object and its spot are still in the scene, but the pickable task
    // doesn't list them. With it, the scene must already contain Tasks, or Node throws.
    if (addToTask) ComponentOf(Node(scene, "Tasks"), "PickableTaskHandler")["simpleObjectsPicker"].push_back(name);
}

// Angle 0 gives (0, 1.6, 2), 90 gives (2, 1.6, 0) and 270 gives (-2, 1.6, 0). The height equals
// the eye's in StandardScene and has to change with it.
glm::vec3 Around(float degrees) {
    float r = glm::radians(degrees);
    return {2.0f * std::sin(r), 1.6f, 2.0f * std::cos(r)};
}

namespace {

// Unlike a spot, the zone object is active from the start; its collider is disabled and its marker
// hidden instead. Its type string equals the one on the body in CarryScene.
Json Zone(const std::string& id, float degrees) {
    return {{"id", id},
            {"name", id},
            {"position", Vec(Around(degrees))},
            {"components",
             Json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"enabled", false}, {"size", Vec({0.6f, 0.6f, 0.6f})}},
                          {{"type", "SimpleInteractableObj"},
                           {"canSimpleInteract", false},
                           {"instantInteractEvent", Json::array({Binding(id, "DeadBodyDrop", "InstantInteract")})},
                           {"instantNonInteractEvent", Json::array({Binding(id, "DeadBodyDrop", "InstantNonInteract")})}},
                          {{"type", "DeadBodyDrop"}, {"myType", "deadBody"}, {"myObject", id + "Marker"}}})},
            {"children", Json::array({{{"id", id + "Marker"}, {"name", id + "Marker"}, {"active", false}}})}};
}

}  // namespace

// Fills all eight directions in steps of 45 degrees. Neighbours at 2 units are about 1.5 apart and
// the largest box is 0.6 wide, so looking at one object doesn't touch the next. Keep new objects
// out of these directions or tests will hit the wrong target.
Json CarryScene() {
    Json scene = StandardScene();
    AddMisplaced(scene, "Lamp", "lamp", Around(0), "LampSpot", Around(90));
    AddMisplaced(scene, "Clock", "BigClock", Around(270), "ClockSpot", Around(180));
    // Shares the lamp's type, but no picker names it, so the lamp has a second spot of its type
    // besides its own.
    AddSpot(scene, "LampSpot2", "lamp", Around(135));
    // The loose and packed forms are two children of which just the loose one starts active.
    scene["objects"].push_back(
        {{"id", "Body"},
         {"name", "Body"},
         {"position", Vec(Around(315))},
         {"components",
          Json::array({{{"type", "BoxCollider"}, {"size", Vec({0.5f, 0.5f, 0.5f})}},
                       {{"type", "Rigidbody"}, {"useGravity", false}},
                       {{"type", "SimpleInteractableObj"},
                        {"interactEvent", Json::array({Binding("Body", "DeadBody", "PickMe")})}},
                       {{"type", "DeadBody"}, {"myType", "deadBody"}, {"pickedObject", "BodyLoose"}, {"packedObject", "BodyPacked"}}})},
         {"children", Json::array({{{"id", "BodyLoose"}, {"name", "BodyLoose"}},
                                   {{"id", "BodyPacked"}, {"name", "BodyPacked"}, {"active", false}}})}});
    scene["objects"].push_back(Zone("Zone1", 225));
    scene["objects"].push_back(Zone("Zone2", 45));
    // Replaces the empty lists from StandardScene. Each Node call searches afresh, after the last
    // object has been added, so no stale reference is used.
    ComponentOf(Node(scene, "Systems"), "PlayerController")["deadBodyFinals"] = Json::array({"Zone1", "Zone2"});
    ComponentOf(Node(scene, "Tasks"), "DeadbodyTaskHandler")["deadBodies"] = Json::array({"Body"});
    return scene;
}

}  // namespace gametest
