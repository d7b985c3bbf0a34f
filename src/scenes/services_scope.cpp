/*
 * Points the global services at the caller's objects for one scope; it does not own them, so they
 * must outlive it.
 */
#include "scenes/services_scope.h"

#include "platform/engine/scene_manager.h"
#include "platform/services.h"
#include "scenes/mine_scene.h"
#include "scenes/scenes.h"

namespace underdig {

ServicesScope::ServicesScope(FileSystem& files, SettingsStore& settings, Random& random, AdsService& ads) {
  Services::files = &files;
  Services::settings = &settings;
  Services::random = &random;
  Services::ads = &ads;
  MineScene::options = {};
  RegisterScenes();
}

ServicesScope::~ServicesScope() {
  // Goes first, so the services are still set while the scene is torn down.
  engine::SceneManager::Unload();
  MineScene::options = {};
  Services::files = nullptr;
  Services::settings = nullptr;
  Services::random = nullptr;
  Services::ads = nullptr;
}

}  // namespace underdig
