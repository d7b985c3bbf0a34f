#include "scenes/scenes.h"

#include "platform/engine/scene_manager.h"
#include "scenes/gallery_scene.h"

namespace underdig {

void RegisterScenes() {
  engine::SceneManager::RegisterScene(GalleryScene::kName, &GalleryScene::Build);
}

std::string FirstScene() { return GalleryScene::kName; }

}  // namespace underdig
