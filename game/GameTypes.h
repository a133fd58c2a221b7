#pragma once

namespace game {
// Registers every component type of the game layer; call once after engine::RegisterTypes().
void RegisterTypes();
}  // namespace game
