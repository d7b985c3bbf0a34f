#include "scenes/scenes.h"

#include "platform/engine/scene_manager.h"
#include "scenes/gallery_scene.h"
#include "scenes/mine_scene.h"

namespace underdig {

void RegisterScenes() {
  engine::SceneManager::RegisterScene(GalleryScene::kName, &GalleryScene::Build);
  engine::SceneManager::RegisterScene(MineScene::kName, &MineScene::Build);
}

std::string FirstScene() { return MineScene::kName; }

}  // namespace underdig
