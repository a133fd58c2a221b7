#pragma once

namespace engine {
// Registers AudioSource and the loader of audio clips by name (sounds/<name>.wav).
void RegisterAudioTypes();
}  // namespace engine
