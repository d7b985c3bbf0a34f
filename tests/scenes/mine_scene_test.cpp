#include "scenes/mine_scene.h"

#include <gtest/gtest.h>

#include "game/game_mngr.h"
#include "game/us.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/file_system.h"
#include "platform/headless/headless_host.h"
#include "platform/random.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "test_dir.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/parcel.h"
#include "world/parcel_mngr.h"

namespace underdig {
namespace {

class MineSceneTest : public ::testing::Test {
 protected:
  MineSceneTest() : files(dir.path), settings(dir.path + "/settings.sqlite3"), random(7) {
    Services::files = &files;
    Services::settings = &settings;
    Services::random = &random;
    settings.SetInt("listSlotGameIds_0", 4);
    settings.SetInt("iSlotNo", 0);
    settings.Commit();
    engine::SceneManager::RegisterScene(MineScene::kName, MineScene::Build);
  }
  ~MineSceneTest() override {
    engine::SceneManager::Unload();
    Services::files = nullptr;
    Services::settings = nullptr;
    Services::random = nullptr;
  }
  TestDir dir;
  FileSystem files;
  SettingsStore settings;
  Random random;
};

TEST_F(MineSceneTest, StartsTheWorldAndPansOverIt) {
  HeadlessHost host;
  host.LoadScene(MineScene::kName);
  host.Step();
  ASSERT_NE(GameMngr::ins, nullptr);
  EXPECT_EQ(GameMngr::ins->gameState, GameMngr::GameStates::Game);
  ParcelMngr& m = *ParcelMngr::ins;
  ASSERT_NE(m.parcelC, nullptr);
  EXPECT_EQ(m.parcelC->iWorldX, 0);
  EXPECT_EQ(m.parcelC->iWorldY, -5);
  EXPECT_NE(m.spriteSpectralite, nullptr);
  EXPECT_EQ(m.listSpriteSubItems.size(), 13u);
  // The sample tube and the revealed start row.
  EXPECT_EQ(m.GetCell(2, -3)->cellInfo->GetCellSubType(), CellInfo::CellSubTypes::TubeTB);
  EXPECT_TRUE(m.GetCell(-9, -1)->cellInfo->IsRevealed());
  EXPECT_TRUE(files.Exists(files.PathOf("parcel_game_4_p0_m5.txt")));

  // Holding right for two seconds moves the camera 24 units: the window follows.
  host.SetAxes(1, 0);
  host.StepSeconds(2.0f);
  host.SetAxes(0, 0);
  host.Step();
  const float camX = host.Find("Main Camera")->localPosition.x;
  EXPECT_GT(camX, 20.0f);
  EXPECT_NEAR(static_cast<float>(m.parcelC->iWorldX), camX, 6.5f);
  EXPECT_NE(m.GetCell(static_cast<int>(camX), -3), nullptr);
}

// Started straight into the game scene: the current slot (slot 0 when none
// was ever chosen) is given a game, as picking it in the slot menu would.
TEST_F(MineSceneTest, EnteringWithoutAGameGivesTheSlotOne) {
  struct Case {
    int slot;  // stored current slot; -1 for none stored
    int gameIdOfSlot;
  } cases[] = {{-1, 0}, {2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    TestDir fresh;
    FileSystem freshFiles(fresh.path);
    SettingsStore store(fresh.path + "/settings.sqlite3");
    Services::files = &freshFiles;
    Services::settings = &store;
    if (c.slot >= 0) store.SetInt("iSlotNo", c.slot);
    store.Commit();
    {
      HeadlessHost host;
      host.LoadScene(MineScene::kName);
      host.Step();
      ASSERT_NE(ParcelMngr::ins->parcelC, nullptr);
      engine::SceneManager::Unload();
    }
    store.Commit();
    const std::string slot = std::to_string(c.slot < 0 ? 0 : c.slot);
    EXPECT_EQ(store.GetInt("listSlotGameIds_" + slot, -1), c.gameIdOfSlot);
    EXPECT_TRUE(
        freshFiles.Exists(freshFiles.PathOf("parcel_game_" + std::to_string(c.gameIdOfSlot) + "_p0_m5.txt")));
    Services::files = &files;
    Services::settings = &settings;
  }
}

TEST_F(MineSceneTest, SpaceRevealsTheCellsAroundTheView) {
  HeadlessHost host;
  host.LoadScene(MineScene::kName);
  host.Step();
  host.Find("Main Camera")->localPosition = {40, -30, -10};
  host.Step();
  ParcelMngr& m = *ParcelMngr::ins;
  EXPECT_FALSE(m.GetCell(42, -33)->cellInfo->IsRevealed());
  host.PressKey(Key::Space);
  host.Step();
  host.ReleaseKey(Key::Space);
  EXPECT_TRUE(m.GetCell(42, -33)->cellInfo->IsRevealed());
  EXPECT_TRUE(m.GetCell(36, -26)->cellInfo->IsRevealed());
  EXPECT_FALSE(m.GetCell(35, -30)->cellInfo->IsRevealed());  // five columns away
}

}  // namespace
}  // namespace underdig
