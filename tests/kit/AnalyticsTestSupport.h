#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/analytics/JsonLinesFile.h"
#include "kit/AdController.h"

namespace kittest {

// One analytics line: its event name and its parameters (cloud) or values (engine).
struct Event {
    std::string name;
    std::map<std::string, nlohmann::json> params;
};

inline std::vector<Event> Events(const std::filesystem::path& file) {
    std::vector<Event> events;
    if (!std::filesystem::exists(file)) return events;
    for (const nlohmann::json& line : engine::JsonLinesFile::ReadAll(file)) {
        Event e{line.at("event").get<std::string>(), {}};
        const nlohmann::json& members = line.contains("params") ? line.at("params") : line.at("values");
        for (auto it = members.begin(); it != members.end(); ++it) e.params[it.key()] = it.value();
        events.push_back(std::move(e));
    }
    return events;
}

// "name" or "name:key=value,key=value".
inline std::vector<std::string> Texts(const std::vector<Event>& events) {
    std::vector<std::string> texts;
    for (const Event& e : events) {
        std::string text = e.name;
        const char* separator = ":";
        for (const auto& [key, value] : e.params) {
            text += separator + key + "=" + (value.is_string() ? value.get<std::string>() : value.dump());
            separator = ",";
        }
        texts.push_back(text);
    }
    return texts;
}

// A controller that only registers itself and carries the paid-events setting: the start-up
// chain stays out of the tests of the parts around the controller.
class PaidEventsController : public kit::AdController {
public:
    PaidEventsController() { sendAdPaidEvents = true; }
    void Awake() override { instance = engine::Ref<kit::AdController>(this); }
    void OnEnable() override {}
    void Start() override {}
    void OnDisable() override {}
};

}  // namespace kittest
