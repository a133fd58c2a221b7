/*
 * Provides the components and the enum on which the engine tests try out reflection, scene loading
 * and timing. Recorder writes the calls it gets into one shared journal, and Holder carries fields
 * of many kinds along with events and operations to bind. A test calls RegisterTestTypes before it
 * loads text that names these types, and clears the journal before it compares it.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/Runtime.h"

namespace coretest {

// Every call moment it receives, as "name:Moment".
inline std::vector<std::string>& Journal() {
    // A static inside an inline function is one object for the whole program, so all test files
    // share this journal.
    static std::vector<std::string> j;
    return j;
}

class Recorder : public engine::Component {
public:
    std::string label = "r";
    // Counted rather than journalled, since an entry per frame would bury the others.
    int updates = 0;
    void Awake() override { Journal().push_back(label + ":Awake"); }
    void OnEnable() override { Journal().push_back(label + ":OnEnable"); }
    void Start() override { Journal().push_back(label + ":Start"); }
    void Update() override { ++updates; }
    void OnDisable() override { Journal().push_back(label + ":OnDisable"); }
    void OnDestroy() override { Journal().push_back(label + ":OnDestroy"); }
    void Ping() { Journal().push_back(label + ":Ping"); }
    void Say(std::string s) { Journal().push_back(label + ":" + s); }
    // These strings are the names that scene files and Component::Invoke use; updates is left out
    // and can't be set from a file.
    static void Reflect(engine::TypeBuilder<Recorder>& t) {
        t.Field("label", &Recorder::label).Op("Ping", &Recorder::Ping).Op("Say", &Recorder::Say);
    }
};

enum class Fruit { Apple, Pear, Plum };

class Holder : public engine::Component {
public:
    // The defaults differ from the values the scene tests write, so a field that was skipped on
    // reading shows up.
    int count = 7;
    float speed = 0.5f;
    bool flag = true;
    std::string text = "x";
    glm::vec3 offset{0};
    glm::vec4 tint{1, 1, 1, 1};
    Fruit fruit = Fruit::Apple;
    engine::Ref<engine::GameObject> other;
    engine::Ref<Recorder> recorder;
    engine::Ref<engine::Transform> anchor;
    std::vector<engine::Ref<Recorder>> recorders;
    std::vector<float> numbers;
    engine::Event<> onPoke;
    engine::Event<float> onValue;
    void SetSpeed(float s) { speed = s; }
    void SetCount(int c) { count = c; }
    static void Reflect(engine::TypeBuilder<Holder>& t) {
        t.Field("count", &Holder::count)
            .Field("speed", &Holder::speed)
            .Field("flag", &Holder::flag)
            .Field("text", &Holder::text)
            .Field("offset", &Holder::offset)
            .Field("tint", &Holder::tint)
            .Field("fruit", &Holder::fruit)
            .Field("other", &Holder::other)
            .Field("recorder", &Holder::recorder)
            .Field("anchor", &Holder::anchor)
            .Field("recorders", &Holder::recorders)
            .Field("numbers", &Holder::numbers)
            .Field("onPoke", &Holder::onPoke)
            .Field("onValue", &Holder::onValue)
            .Op("SetSpeed", &Holder::SetSpeed)
            .Op("SetCount", &Holder::SetCount);
    }
};

// Fixtures call this in their constructors, so it runs again for each test and registering has to
// bear repetition. The enum names must stand in the order of the enumerators.
inline void RegisterTestTypes() {
    engine::Registry::Register<Recorder>("Recorder");
    engine::Registry::Register<Holder>("Holder");
    engine::RegisterEnumSequence<Fruit>({"Apple", "Pear", "Plum"});
}

}  // namespace coretest
