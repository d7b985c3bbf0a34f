#pragma once
#include <gtest/gtest.h>

#include "autoplay/sandbox.h"
#include "platform/engine/scene_manager.h"
#include "platform/services.h"
#include "scenes/mine_scene.h"
#include "scenes/scenes.h"

namespace underdig {

// A fresh data directory and settings store with the game's scenes registered.
class SceneTest : public ::testing::Test, public Sandbox {
 protected:
  SceneTest() : Sandbox(7) {}
  // Slot 0 holds game 4, past the tutorial: a returning player.
  void ReturningPlayer() {
    settings.SetInt("listSlotGameIds_0", 4);
    settings.SetInt("iSlotNo", 0);
    settings.SetInt("g_4_iTutorialNo", 4);
    settings.Commit();
  }
};

}  // namespace underdig
