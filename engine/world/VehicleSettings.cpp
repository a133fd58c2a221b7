/*
 * Supplies the settings cars share, through the resource system, falling back to defaults when the
 * text is absent or unreadable.
 */
#include "engine/world/VehicleSettings.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

std::shared_ptr<VehicleSettings> VehicleSettings::Shared() {
    if (auto s = Resources::Load<VehicleSettings>("VehicleSettings")) return s;
    // Static, so cars that reach this fallback all hold the same instance.
    static auto fallback = std::make_shared<VehicleSettings>();
    return fallback;
}

std::shared_ptr<VehicleSettings> VehicleSettings::Load(const std::string& name) {
    std::optional<std::string> text = Resources::LoadText(name);
    if (!text) {
        // Only the shared name may be absent; any other missing name returns null.
        if (name == "VehicleSettings") return std::make_shared<VehicleSettings>();
        return nullptr;
    }
    auto settings = std::make_shared<VehicleSettings>();
    std::string error;
    if (!JsonRecord::FromJson(*text, *settings, &error)) {
        Log::Error("Vehicle settings '" + name + "': " + error + "; the defaults are used.");
        // A fresh object, because the failed parse may have filled part of `settings`.
        return std::make_shared<VehicleSettings>();
    }
    return settings;
}

}  // namespace engine
