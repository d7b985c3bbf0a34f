/*
 * Gives the scene manager a name and a build function for three scenes, and names the welcome
 * scene as the one to start with.
 */
#include "scenes/scenes.h"

#include "platform/engine/scene_manager.h"
#include "scenes/gallery_scene.h"
#include "scenes/mine_scene.h"
#include "scenes/welcome_scene.h"

namespace underdig {

void RegisterScenes() {
  engine::SceneManager::RegisterScene(GalleryScene::kName, &GalleryScene::Build);
  engine::SceneManager::RegisterScene(MineScene::kName, &MineScene::Build);
  engine::SceneManager::RegisterScene(WelcomeScene::kName, &WelcomeScene::Build);
}

std::string FirstScene() { return WelcomeScene::kName; }

}  // namespace underdig
