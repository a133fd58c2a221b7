/*
 * Asks the scene manager for the scene at buildIndex on Start.
 */
#include "kit/NextSceneLoader.h"

#include "engine/core/Runtime.h"

namespace kit {

void NextSceneLoader::Start() { engine::SceneManager::LoadScene(buildIndex); }

}  // namespace kit
