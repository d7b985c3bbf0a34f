#pragma once
#include <string>

namespace underdig {

// Registers every scene of the game with the SceneManager.
void RegisterScenes();
// The scene the game opens with.
std::string FirstScene();

}  // namespace underdig
