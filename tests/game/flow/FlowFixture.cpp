/*
 * Gives the flow tests a controlled world: it resets state the engine keeps outside the fixture,
 * writes scenes and remote values as files into a temporary folder, and feeds touches through
 * engine input. Scenes are put together as JSON by small helpers, written and registered by Build,
 * then loaded by name through Open. The recording components share a pointer to the fixture's one
 * list, so ad calls and analytics events lie there in the order they happened. Constructor and
 * destructor work as a pair around the resource roots, and the runtime has to go before the list
 * and the folder it uses.
 */
#include "tests/game/flow/FlowFixture.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "engine/core/Input.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/remote/RemoteConfig.h"
#include "engine/storage/Settings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiQuery.h"
#include "game/GameTypes.h"
#include "game/LoadingScript.h"
#include "kit/KitTypes.h"

namespace flowtest {

namespace {

// The enum's numeric value is the index, so the words must stay in the enum's order and the value
// must lie in 0 to 4; there is no range check. A new enumerator needs its word here too.
const char* TypeWord(kit::AdController::AdType type) {
    static const char* words[] = {"STATIC", "INTERSTITIAL", "REWARDED", "REWARDED_INTERSTITIAL", "OPEN_AD"};
    return words[static_cast<int>(type)];
}

// Looked up by position like TypeWord, valid for 0 to 2. The words become part of the strings that
// Count compares in full, so rewording one changes what tests have to ask for.
const char* BannerWord(kit::AdController::BannerAdTypes type) {
    static const char* words[] = {"BANNER", "ADAPTIVE", "NATIVE"};
    return words[static_cast<int>(type)];
}

// Writes position and size but no anchors, so whatever the component defaults to applies; an
// element that must stretch with its parent, like the overlay's backdrop, spells out its own
// rectangle.
Json Rect(glm::vec2 position, glm::vec2 size) {
    return {{"type", "RectTransform"},
            {"anchoredPosition", Json::array({position.x, position.y})},
            {"sizeDelta", Json::array({size.x, size.y})}};
}

Json Text(const std::string& name, glm::vec2 position) {
    return {{"name", name},
            {"components", Json::array({Rect(position, {240, 50}), {{"type", "Text"}, {"raycastTarget", false}}})}};
}

// The click is bound to the object with id "menu" and its MainMenuUIHandler, so these buttons only
// make sense in a scene that has both, as MenuScene does.
Json Button(const std::string& name, glm::vec2 position, const std::string& op, const Json& arg = nullptr) {
    Json binding = {{"target", "menu"}, {"component", "MainMenuUIHandler"}, {"op", op}};
    // Only a JSON null counts as no argument and leaves the key out; false, 0 or an empty string
    // would still be written.
    if (!arg.is_null()) binding["arg"] = arg;
    return {{"name", name},
            {"components", Json::array({Rect(position, {200, 100}),
                                        {{"type", "Image"}},
                                        {{"type", "Button"}, {"onClick", Json::array({binding})}}})}};
}

// Id and name are the same on purpose: the menu handler refers to the slider by id, while tests
// look it up by name.
Json Slider(const std::string& id, glm::vec2 position) {
    return {{"id", id},
            {"name", id},
            {"components", Json::array({Rect(position, {400, 40}), {{"type", "Image"}}, {{"type", "Slider"}, {"value", 0.5}}})}};
}

}  // namespace

// The base class is not called, so the note in the list is the whole effect and no ad logic runs.
void RecordingAdController::ShowAd(AdType type) { Note(std::string("ShowAd(") + TypeWord(type) + ")"); }

void RecordingAdController::HideBannerAd(BannerAdTypes type) {
    Note(std::string("HideBannerAd(") + BannerWord(type) + ")");
}

// Puts process-wide state into a known condition before a test builds anything, since settings,
// remote values, input and static flags outlive a single fixture.
FlowFixture::FlowFixture() {
    kit::RegisterTypes();
    game::RegisterTypes();
    engine::Settings::DeleteAll();
    engine::RemoteConfig::SetDefaultInstance(nullptr);
    engine::Input::Reset();
    engine::Input::SetMobilePlatform(true);
    // A static flag, so an earlier test's value would otherwise carry over into this one.
    game::LoadingScript::OneTimeOnly = true;
    // Must be read before the temporary folder is added; otherwise the restored list would still
    // contain a folder that belongs to this fixture.
    savedRoots = engine::Resources::Roots();
    engine::Resources::AddRootFirst(folder.Path());
}

// The runtime is inherited, so left alone it would be destroyed after this class's own members.
// Resetting it first means components that hold a pointer to `calls`, and files in `folder`, are
// still there while the scenes are torn down.
FlowFixture::~FlowFixture() {
    runtime.reset();
    engine::RemoteConfig::SetDefaultInstance(nullptr);
    engine::Resources::SetRoots(savedRoots);
    engine::Input::Reset();
}

// Files are numbered by position, so the first scene becomes scenes/flow0.json and the second
// scenes/flow1.json. A second call starts again at 0, overwriting those files and replacing the
// whole build list.
void FlowFixture::Build(const std::vector<std::pair<std::string, Json>>& scenes) {
    std::filesystem::create_directories(folder / "scenes");
    runtime->Build().clear();
    int n = 0;
    for (const auto& [name, json] : scenes) {
        const std::string path = "scenes/flow" + std::to_string(n++) + ".json";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before anything can load it. The listed path is relative and is found through
        // the resource root added by the constructor.
        std::ofstream(folder / path) << json.dump(1);
        runtime->Build().push_back({name, path});
    }
}

void FlowFixture::Open(const std::string& name) {
    runtime->LoadScene(name);
    Frames(1);
    // A failed assertion returns from Open only, and the calling test goes on. The log is gathered
    // only on failure, to show why the scene did not load.
    ASSERT_EQ(ActiveScene(), name) << "scene refused:\n" << [&] {
        std::string all;
        for (auto& t : log->Texts()) all += t + "\n";
        return all;
    }();
}

std::string FlowFixture::ActiveScene() { return runtime->ActiveScene().name; }

// The condition is tested before the first frame, so no frame runs if it already holds, and once
// more after the loop, so a condition met on the last frame still counts. It can be called twice
// in a row and should therefore have no side effects.
bool FlowFixture::RunUntil(const std::function<bool()>& done, double seconds) {
    const double end = runtime->realTime + seconds;
    while (!done() && runtime->realTime < end) Frames(1);
    return done();
}

RecordingAdController& FlowFixture::AddAdController(bool withAnalytics) {
    engine::GameObject* object = engine::GameObject::Create("AdController");
    auto* ads = object->AddComponent<RecordingAdController>();
    // Set only after the component exists: calls made while it is being added find a null list and
    // are dropped by Note.
    ads->calls = &calls;
    if (withAnalytics) {
        auto* analytics = object->AddComponent<RecordingAnalytics>();
        analytics->calls = &calls;
        ads->analyticsHandler = analytics;
    }
    return *ads;
}

RecordingAdController& FlowFixture::AddUnreachableAdController() {
    engine::GameObject* object = engine::GameObject::Create("StrayAdController");
    // Switched off before any component is added, because a component added to an active object
    // could register itself at once.
    object->SetActive(false);
    engine::DontDestroyOnLoad(*object);
    auto* ads = object->AddComponent<RecordingAdController>();
    ads->calls = &calls;
    auto* analytics = object->AddComponent<RecordingAnalytics>();
    analytics->calls = &calls;
    ads->analyticsHandler = analytics;
    // Empties the handle even if another controller had already filled it earlier in the test.
    kit::AdController::instance.Reset();
    return *ads;
}

// Takes the values through the whole remote path: written to a file, fetched, activated, read
// back, and only then made the default instance.
void FlowFixture::SetRemoteSwitches(const std::map<std::string, bool>& switches) {
    Json values = Json::object();
    for (const auto& [key, on] : switches) values[key] = on;
    const auto file = folder / "remote_switches.json";
    std::ofstream(file) << values.dump();
    engine::RemoteConfigOptions options;
    options.source = file.string();
    auto config = std::make_unique<engine::RemoteConfig>(options);
    // Drains the main thread queue on the calling thread, which no running frame does here, until
    // the operation is done. It gives up after 500 rounds with a 1 ms sleep each, so after at
    // least about half a second.
    auto pump = [](const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            engine::MainThreadQueue::Drain();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    auto fetch = config->FetchAsync(std::chrono::seconds(0));
    ASSERT_TRUE(pump([&] { return fetch.IsDone(); }));
    ASSERT_TRUE(fetch.IsCompleted()) << fetch.Error();
    auto activate = config->ActivateAsync();
    ASSERT_TRUE(pump([&] { return activate.IsDone(); }));
    engine::MainThreadQueue::Drain();
    for (const auto& [key, on] : switches) ASSERT_EQ(config->GetBool(key), on) << key;
    // Installed last, so a failed assertion above returns with the previous default instance still
    // in place.
    engine::RemoteConfig::SetDefaultInstance(std::move(config));
}

// A missing object gives false just like a hidden one, so expecting false does not prove that the
// object exists.
bool FlowFixture::Active(const std::string& name) {
    engine::GameObject* o = Obj(name);
    return o && o->ActiveInHierarchy();
}

// Adds up over every loaded scene, so an object duplicated by a scene load shows as 2.
int FlowFixture::CountNamed(const std::string& name) {
    int count = 0;
    for (engine::Scene* s : runtime->LoadedScenes())
        for (auto& root : s->roots)
            root->VisitDown(true, [&](const engine::GameObject& o) {
                // An object marked for destruction can still hang in the tree, so it is left out
                // of the count.
                if (o.Name() == name && !o.IsDestroyPending()) ++count;
                return true;
            });
    return count;
}

// Press and release carry the same touch id and point but get a frame each, so the game sees them
// as two steps of one touch. A tap therefore costs two frames.
void FlowFixture::TapAt(glm::vec2 point) {
    engine::InputState press;
    press.touches.push_back({1, point, engine::TouchPhase::Began});
    engine::Input::Feed(press);
    Frames(1);
    engine::InputState release;
    release.touches.push_back({1, point, engine::TouchPhase::Ended});
    engine::Input::Feed(release);
    Frames(1);
    // Clears the ended touch so the next frame does not see it again.
    engine::Input::Feed({});
}

// Checks that the object exists and is active, not that it is uncovered: the touch goes to a
// screen point, and something in front may take it.
void FlowFixture::Tap(const std::string& name) {
    engine::GameObject* o = Obj(name);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_TRUE(o->ActiveInHierarchy()) << name << " is not shown";
    TapAt(engine::UiQuery::ScreenCenter(*o));
}

// With a left edge at 100, a width of 400 and a share of 0.25, the touch lands at x 200, halfway
// up the rectangle.
void FlowFixture::TapSlider(const std::string& name, float share) {
    auto* rect = Get<engine::RectTransform>(name);
    ASSERT_NE(rect, nullptr) << name;
    engine::Rect r = rect->ScreenRect();
    TapAt({r.Min().x + share * r.Size().x, r.Min().y + 0.5f * r.Size().y});
}

// Matches whole strings: "ShowAd" does not count an entry "ShowAd(REWARDED)".
int FlowFixture::Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// The overlay starts with alpha 0 and lets touches through, so it is up to LoadingScript to show
// it. The script finds its image and text by the ids "fill" and "percent", which must match the
// children below.
Json OverlayScene(float addition, float wait) {
    Json overlay = {
        {"id", "loading"},
        {"name", "LoadingScreen"},
        {"components", Json::array({{{"type", "Canvas"}, {"sortingOrder", 100}},
                                    {{"type", "RectTransform"}},
                                    {{"type", "CanvasGroup"}, {"alpha", 0}, {"blocksRaycasts", false}},
                                    {{"type", "LoadingScript"},
                                     {"loadingFill", "fill"},
                                     {"loadingProgress", "percent"},
                                     {"addition", addition},
                                     {"wait", wait}}})},
        {"children",
         Json::array({{{"name", "Backdrop"},
                       {"components", Json::array({{{"type", "RectTransform"},
                                                    {"anchorMin", {0, 0}},
                                                    {"anchorMax", {1, 1}},
                                                    {"sizeDelta", {0, 0}}},
                                                   {{"type", "Image"}}})}},
                      {{"id", "fill"},
                       {"name", "LoadingFill"},
                       {"components", Json::array({Rect({0, -100}, {800, 30}),
                                                   {{"type", "Image"},
                                                    {"imageType", "Filled"},
                                                    {"fillMethod", "Horizontal"},
                                                    {"fillAmount", 0},
                                                    {"raycastTarget", false}}})}},
                      {{"id", "percent"},
                       {"name", "LoadingProgress"},
                       {"components", Json::array({Rect({0, -160}, {200, 50}),
                                                   {{"type", "Text"}, {"text", "0 %"}, {"raycastTarget", false}}})}}})}};
    return {{"objects", Json::array({{{"template", "SoundManager"}}, overlay})}};
}

Json PlainScene(const std::string& marker) { return {{"objects", Json::array({{{"name", marker}}})}}; }

// The root's id "menu" is the target of every button binding. The settings popup starts inactive,
// so Tap refuses its buttons until the popup has been opened.
Json MenuScene() {
    Json menu = {
        {"id", "menu"},
        {"name", "Menu"},
        {"components", Json::array({{{"type", "Canvas"}},
                                    {{"type", "RectTransform"}},
                                    {{"type", "MainMenuUIHandler"},
                                     {"coinTxt", Json::array({"coins0", "coins1"})},
                                     {"settingPopup", "settings"},
                                     {"musicSlider", "Music"},
                                     {"soundSlider", "Sound"}}})},
        {"children",
         Json::array({Text("Coins0", {700, 480}),
                      Text("Coins1", {700, 420}),
                      Button("Play", {0, 0}, "StartGame"),
                      Button("OpenSettings", {-700, 450}, "OpenSetting"),
                      Button("Reward", {700, 300}, "RewardPlayer"),
                      Slider("Music", {-500, -300}),
                      Slider("Sound", {-500, -400}),
                      {{"id", "settings"},
                       {"name", "Settings"},
                       {"active", false},
                       {"components", Json::array({Rect({0, 0}, {900, 700}), {{"type", "Image"}}})},
                       {"children", Json::array({Button("CloseSettings", {0, -250}, "CloseSetting"),
                                                 Button("Rate", {0, 0}, "OpenUrl", "market://details?id=com.scrubline.game"),
                                                 Button("Sneaky", {0, 150}, "OpenUrl", "file:///etc/passwd")})}}})}};
    // Text gives its object no id, yet the handler's coinTxt refers to both labels by id. They are
    // patched by index, so the two labels must remain the first two children.
    menu["children"][0]["id"] = "coins0";
    menu["children"][1]["id"] = "coins1";
    return {{"objects", Json::array({{{"template", "SoundManager"}}, menu})}};
}

Json HudScene() {
    return {{"objects", Json::array({{{"template", "SoundManager"}}, {{"template", "HUD"}, {"id", "hud"}}})}};
}

}  // namespace flowtest
