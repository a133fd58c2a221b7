#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "game/SimpleObjectPicker.h"

namespace game {

// The level's task of putting misplaced objects back: its objects and how many of them are finished.
class PickableTaskHandler : public engine::Component {
public:
    std::vector<engine::Ref<SimpleObjectPicker>> simpleObjectsPicker;
    std::int32_t doneCount = 0;  // raised by the objects themselves

    // Logs the two counts; complete when doneCount equals the list's size exactly.
    bool CheckForPickableObjects();
    bool AreAllObjectsPlaced() { return CheckForPickableObjects(); }

    static void Reflect(engine::TypeBuilder<PickableTaskHandler>& t) {
        t.Field("simpleObjectsPicker", &PickableTaskHandler::simpleObjectsPicker).Field("doneCount", &PickableTaskHandler::doneCount);
    }
};

}  // namespace game
