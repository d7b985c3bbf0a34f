#pragma once
#include <gtest/gtest.h>

#include "platform/engine/scene_manager.h"
#include "platform/file_system.h"
#include "platform/random.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "scenes/mine_scene.h"
#include "scenes/offline_ads.h"
#include "scenes/scenes.h"
#include "scenes/services_scope.h"
#include "test_dir.h"

namespace underdig {

// A fresh data directory and settings store with the game's scenes registered.
class SceneTest : public ::testing::Test {
 protected:
  SceneTest() : files(dir.path), settings(dir.path + "/settings.sqlite3"), random(7) {}
  // Slot 0 holds game 4, past the tutorial: a returning player.
  void ReturningPlayer() {
    settings.SetInt("listSlotGameIds_0", 4);
    settings.SetInt("iSlotNo", 0);
    settings.SetInt("g_4_iTutorialNo", 4);
    settings.Commit();
  }
  TestDir dir;
  FileSystem files;
  SettingsStore settings;
  Random random;
  OfflineAds ads;
  ServicesScope services{files, settings, random, ads};
};

}  // namespace underdig
