#pragma once

namespace kit {
// Registers every component type of the kit; call once after engine::RegisterTypes().
void RegisterTypes();
}  // namespace kit
