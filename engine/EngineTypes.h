#pragma once

namespace engine {
// Registers every component type of the engine layer; call once before loading scenes.
void RegisterTypes();
}
