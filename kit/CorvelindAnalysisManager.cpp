#include "kit/CorvelindAnalysisManager.h"

#include "engine/core/Runtime.h"

namespace kit {

void CorvelindAnalysisManager::CustomEvent(const std::string&) {}

void CorvelindAnalysisManager::Awake() {
    Instance = engine::Ref<CorvelindAnalysisManager>(this);
    engine::DontDestroyOnLoad(GetGameObject());
}

}  // namespace kit
