/*
 * Times a frame of idle components, a frame of an untouched interface and the building of a scene
 * from JSON text. Each benchmark registers the types, creates a runtime and prepares its data
 * outside the timed loop, which then repeats just the frame or the load. The two frame benchmarks
 * also run one frame untimed, so that first-frame work stays out of the figures.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace {

class Idle : public engine::Component {
public:
    float a = 0;
    int b = 0;
    void Update() override {}
    // These strings are the keys by which the scene text in BM_LoadScene5k sets the fields, as in
    // "a":1.5, so a rename here must be made there too.
    static void Reflect(engine::TypeBuilder<Idle>& t) { t.Field("a", &Idle::a).Field("b", &Idle::b); }
};

// Google Benchmark may enter a benchmark function several times while it settles the iteration
// count, so registration must bear being repeated within one process.
void Setup() {
    engine::Log::SetEcho(false);
    engine::RegisterTypes();
    engine::Registry::Register<Idle>("Idle");
}

// One frame of a scene of `objects` objects, each with one component whose Update does nothing.
void EmptyFrame(benchmark::State& state, int objects) {
    Setup();
    engine::Runtime rt;
    for (int i = 0; i < objects; ++i) engine::GameObject::Create("o" + std::to_string(i))->AddComponent<Idle>();
    rt.Frame();
    for (auto _ : state) rt.Frame();
    state.counters["objects"] = objects;
}
// BENCHMARK takes a function of the state alone, so the object count is bound in a wrapper.
void BM_EmptyFrame10k(benchmark::State& state) { EmptyFrame(state, 10000); }
void BM_EmptyFrame100k(benchmark::State& state) { EmptyFrame(state, 100000); }
BENCHMARK(BM_EmptyFrame10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyFrame100k)->Unit(benchmark::kMillisecond);

// One frame of an interface that holds a list of `entries` buttons stacked by a layout group,
// each shaped like a mail entry: a badge with initials, two texts and a New mark, and a Done
// mark that is switched off (ten objects, nine of them active). Nothing moves or is touched.
void InterfaceFrame(benchmark::State& state, int entries) {
    using namespace engine;
    Setup();
    Runtime rt;
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    GameObject* list = GameObject::Create("List", &root->GetTransform());
    list->AddComponent<RectTransform>()->sizeDelta = {780, 900};
    list->AddComponent<Image>();
    list->AddComponent<VerticalLayoutGroup>();
    // Adds a child whose anchors span its whole parent. A text shows its own name; an image is no
    // raycast target, which leaves the entry's own image to take the pointer for its button. The
    // child is returned so that a label can be nested under it.
    auto part = [](const char* name, Transform& parent, bool text) {
        GameObject* o = GameObject::Create(name, &parent);
        auto* r = o->AddComponent<RectTransform>();
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 1};
        if (text) o->AddComponent<Text>()->text = name;
        else o->AddComponent<Image>()->raycastTarget = false;
        return o;
    };
    {
        // The batch lives just as long as this block: it covers the adding of all entries and ends
        // before the first frame runs.
        VerticalLayoutGroup::Batch batch(*list);
        for (int i = 0; i < entries; ++i) {
            GameObject* entry = GameObject::Create("Entry", &list->GetTransform());
            entry->AddComponent<RectTransform>()->sizeDelta = {740, 130};
            entry->AddComponent<Image>();
            entry->AddComponent<Button>();
            part("Initials", part("Badge", entry->GetTransform(), false)->GetTransform(), true);
            part("ClientName", entry->GetTransform(), true);
            part("Plight", entry->GetTransform(), true);
            part("Label", part("OpenMark", entry->GetTransform(), false)->GetTransform(), true);
            GameObject* done = part("DoneMark", entry->GetTransform(), false);
            part("Label", done->GetTransform(), true);
            done->SetActive(false);
        }
    }
    rt.Frame();
    for (auto _ : state) rt.Frame();
    state.counters["entries"] = entries;
}
void BM_InterfaceFrame10k(benchmark::State& state) { InterfaceFrame(state, 10000); }
BENCHMARK(BM_InterfaceFrame10k)->Unit(benchmark::kMillisecond);

// Building a scene file of 5,000 objects with 3 components each.
void BM_LoadScene5k(benchmark::State& state) {
    Setup();
    engine::Runtime rt;
    std::string text = R"({"objects":[)";
    for (int i = 0; i < 5000; ++i) {
        // JSON allows no trailing comma, so the separator goes before each object but the first:
        // o0 has none, o1 follows a comma.
        if (i) text += ",";
        text += R"({"name":"o)" + std::to_string(i) + R"(","position":[1,2,3],"components":[{"type":"Idle","a":1.5},{"type":"Idle","b":2},{"type":"MainThreadDispatcher"}]})";
    }
    text += "]}";
    // The text is built once above, so the loop times parsing and building; the scene is a local
    // of the body, so its destructor is timed too.
    for (auto _ : state) {
        std::string error;
        auto scene = engine::SceneLoader::BuildSceneFromText(text, "bench.json", error);
        benchmark::DoNotOptimize(scene);
        if (!scene) state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_LoadScene5k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
