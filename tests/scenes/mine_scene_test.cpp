#include "scenes/mine_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "game/game_mngr.h"
#include "platform/engine/camera.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/headless/headless_host.h"
#include "platform/save_status.h"
#include "robot/roby.h"
#include "scene_fixture.h"
#include "scenes/art.h"
#include "ui/input_mngr.h"
#include "view/sky_mngr.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/cell_look.h"
#include "world/parcel.h"
#include "world/parcel_mngr.h"
#include "world/us.h"

namespace underdig {
namespace {

class MineSceneTest : public SceneTest {
 protected:
  MineSceneTest() {
    settings.SetInt("listSlotGameIds_0", 4);
    settings.SetInt("iSlotNo", 0);
    settings.Commit();
  }
  // Past the tutorial, as a returning player.
  void SkipTutorial() {
    settings.SetInt("g_4_iTutorialNo", 4);
    settings.Commit();
  }
  static float RobotX() { return Roby::ins->gameObject->localPosition.x; }
};

// The line at the top says why saving is not possible, and is hidden when
// all is well.
TEST_F(MineSceneTest, TheScreenSaysWhenSavingIsNotPossible) {
  SkipTutorial();
  SaveStatus::Reset();
  HeadlessHost host;
  host.LoadScene(MineScene::kName);
  host.StepUntilPlayable();
  EXPECT_FALSE(host.IsShown("imgSaveStatus"));
  SaveStatus::SetBlocker(SaveResult::Failure(SaveProblem::kReadOnly, "test"));
  host.Step();
  EXPECT_TRUE(host.IsShown("imgSaveStatus"));
  EXPECT_EQ(host.Text("txSaveStatus"), "Saving is not possible: the data folder cannot be written.");
  SaveStatus::Reset();
  host.Step();
  EXPECT_FALSE(host.IsShown("imgSaveStatus"));
}

// Stored values at the ends of their range (a tampered or damaged store)
// play without signed overflow (the sanitizers stop the test on one).
TEST_F(MineSceneTest, ProfileValuesAtTheEndsOfTheirRangeDoNotOverflow) {
  for (int extreme : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    SCOPED_TRACE(extreme);
    for (const char* name :
         {"iDrillLevel", "iCoinCount", "iFuelLevel", "iCargoLevel", "iBombCapacityLevel",
          "iTeleportStoneCount", "iBankVideoReward", "iBestSale", "iBombCount", "iGoldKeyCount",
          "iSilverKeyCount", "iMaxDeep", "listMapFavX_0", "listMapFavY_0"}) {
      settings.SetInt(std::string("g_4_") + name, extreme);
    }
    settings.SetInt("g_4_iTutorialNo", 4);
    settings.SetInt("g_4_listIsMapFav_0", 1);
    settings.SetInt("bag_4_iContentCount", extreme);
    settings.SetFloat("g_4_fFuelRem", extreme > 0 ? 3.0e38f : -3.0e38f);
    settings.SetFloat("g_4_fTeleportLastY", extreme > 0 ? 3.0e38f : -3.0e38f);
    settings.Commit();
    HeadlessHost host;
    host.LoadScene(MineScene::kName);
    host.Step();
    host.SetAxes(0, -1);
    host.StepSeconds(1.0f);
    host.SetAxes(1, 0);
    host.StepSeconds(1.0f);
    ASSERT_NE(GameMngr::ins, nullptr);
  }
}

TEST_F(MineSceneTest, TheStartOrderPutsTheRobotOnTheSurface) {
  SkipTutorial();
  HeadlessHost host;
  host.LoadScene(MineScene::kName);
  host.StepUntilPlayable();
  ASSERT_NE(GameMngr::ins, nullptr);
  EXPECT_EQ(GameMngr::ins->gameState, GameMngr::GameStates::Game);
  EXPECT_FALSE(GameMngr::ins->bPaused);
  Roby& roby = *Roby::ins;
  EXPECT_EQ(roby.robyState, Roby::RobyStates::Ground);
  EXPECT_EQ(roby.gameObject->localPosition.x, 0.0f);
  EXPECT_EQ(roby.gameObject->localPosition.y, 0.825f);
  EXPECT_EQ(host.Text("txCoinCount"), "100");
  EXPECT_EQ(host.Text("txFuelRem"), "100.0/100");
  EXPECT_EQ(host.Text("txCargoRemCount"), "10");
  EXPECT_EQ(host.Text("txCurPos"), "0,1");
  EXPECT_EQ(host.Text("btnActionText"), "Teleport Base");
  EXPECT_TRUE(host.IsShown("btnAction"));
  // The camera stands one unit right of the robot at play zoom.
  const engine::SceneObject* cam = host.Find("Main Camera");
  EXPECT_NEAR(cam->localPosition.x, 1.0f, 1e-4f);
  EXPECT_NEAR(cam->localPosition.y, 0.825f, 1e-4f);
  EXPECT_EQ(engine::Camera::main->orthographicSize, 2.0f);
  // The world around the start, with its sample tube.
  ParcelMngr& m = *ParcelMngr::ins;
  ASSERT_NE(m.parcelC, nullptr);
  EXPECT_EQ(m.parcelC->iWorldX, 0);
  EXPECT_EQ(m.GetCell(2, -3)->cellInfo->GetCellSubType(), CellInfo::CellSubTypes::TubeTB);
  EXPECT_TRUE(files.Exists(files.PathOf("parcel_game_4_p0_m5.txt")));
  // The button bar slides in from below.
  host.StepSeconds(0.5f);
  EXPECT_TRUE(host.IsShown("maGame"));
  EXPECT_FALSE(host.IsShown("maInformation"));
}

TEST_F(MineSceneTest, ANewGameShowsTheFourTutorialTextsAndThenSaves) {
  HeadlessHost host;
  host.LoadScene(MineScene::kName);
  const std::string texts[] = {Roby::kTutorial0, Roby::kTutorial1, Roby::kTutorial2, Roby::kTutorial3};
  for (const std::string& text : texts) {
    host.StepSeconds(0.5f);
    EXPECT_EQ(host.Text("txMenuInfText"), text);
    EXPECT_TRUE(GameMngr::ins->bPaused);
    // Held keys do nothing while a text waits.
    host.SetAxes(1, 0);
    host.StepSeconds(0.3f);
    EXPECT_EQ(RobotX(), 0.0f);
    host.SetAxes(0, 0);
    ASSERT_TRUE(host.ClickButton("btnShowInfOk"));
  }
  EXPECT_EQ(US::ins->iTutorialNo, 4);
  EXPECT_EQ(Roby::ins->robyState, Roby::RobyStates::Ground);
  settings.Commit();
  EXPECT_EQ(settings.GetInt("g_4_iTutorialNo", -1), 4);
  host.SetAxes(1, 0);
  host.StepSeconds(0.5f);
  EXPECT_GT(RobotX(), 0.9f);
}

// The five buildings, each at both ends of its range and just outside it.
TEST_F(MineSceneTest, TheActionButtonNamesTheBuildingAtEachRangeEdge) {
  SkipTutorial();
  HeadlessHost host;
  host.LoadScene(MineScene::kName);
  host.StepUntilPlayable();
  struct Case {
    float x;
    const char* caption;  // nullptr: no building, the button is hidden
  } cases[] = {{-10.6f, nullptr},
               {-10.5f, "Gas Station"},
               {-7.5f, "Gas Station"},
               {-7.4f, nullptr},
               {-5.5f, "Store&Upgrades"},
               {-2.5f, "Store&Upgrades"},
               {-2.4f, nullptr},
               {-0.7f, "Teleport Base"},
               {0.7f, "Teleport Base"},
               {0.8f, nullptr},
               {2.5f, "Bank"},
               {5.5f, "Bank"},
               {6.9f, nullptr},
               {7.0f, "Save"},
               {10.0f, "Save"},
               {10.1f, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Roby::ins->gameObject->localPosition.x = c.x;
    host.Step();
    EXPECT_EQ(host.IsShown("btnAction"), c.caption != nullptr);
    if (c.caption) {
      EXPECT_EQ(host.Text("btnActionText"), c.caption);
    }
  }
}

TEST_F(MineSceneTest, TheRobotDrivesAlongTheSurfaceAndTheCameraFollows) {
  SkipTutorial();
  HeadlessHost host;
  host.LoadScene(MineScene::kName);
  host.StepUntilPlayable();
  host.Step();
  // A key down before frame n moves the robot in frame n.
  host.SetAxes(-1, 0);
  host.Step();
  EXPECT_LT(RobotX(), 0.0f);
  host.StepSeconds(4.0f);  // 2 units a second, without a bound
  EXPECT_NEAR(RobotX(), -8.0f, 0.1f);
  EXPECT_EQ(host.Text("btnActionText"), "Gas Station");
  EXPECT_EQ(Roby::ins->gameObject->localScale.x, -1.0f);  // facing left
  host.SetAxes(0, 0);
  host.StepSeconds(2.0f);
  EXPECT_NEAR(host.Find("Main Camera")->localPosition.x, RobotX() + 1.0f, 0.01f);
  // The sky moves in whole tiles only once the robot is a tile away.
  host.SetAxes(-1, 0);
  host.StepSeconds(8.0f);
  host.SetAxes(0, 0);
  host.Step();
  EXPECT_EQ(SkyMngr::ins->goSky->localPosition.x, -20.0f);
  EXPECT_EQ(SkyMngr::ins->goSkyLeft->localPosition.x, -40.0f);
  EXPECT_EQ(SkyMngr::ins->goSkyRight->localPosition.x, 0.0f);
}

TEST_F(MineSceneTest, GoingDownWithTheDrillOffOrNoFuelSaysWhy) {
  SkipTutorial();
  settings.SetFloat("g_4_fFuelRem", 0.0005f);
  settings.Commit();
  HeadlessHost host;
  host.LoadScene(MineScene::kName);
  host.StepSeconds(0.5f);  // the button bar is in place
  host.SetAxes(0, -1);
  host.Step();
  EXPECT_EQ(host.Text("txShortInformation"), "Low Fuel");
  EXPECT_TRUE(host.IsShown("txShortInformation"));
  host.SetAxes(0, 0);
  ASSERT_TRUE(host.ClickButton("btnDrill"));
  EXPECT_FALSE(Roby::ins->bDrillEnabled);
  host.PointerMove({640, 400});  // keys count again once the pointer leaves the controls
  host.SetAxes(0, -1);
  host.Step();
  EXPECT_EQ(host.Text("txShortInformation"), "Activate drill to start mining");
  host.SetAxes(0, 0);
  host.StepSeconds(2.1f);
  EXPECT_FALSE(host.IsShown("txShortInformation"));
}

// Started with --free-camera: the world viewer, panned by the keys.
TEST_F(MineSceneTest, TheFreeCameraPansOverTheWorld) {
  MineScene::options.freeCamera = true;
  HeadlessHost host;
  host.LoadScene(MineScene::kName);
  host.StepUntilPlayable();
  EXPECT_EQ(Roby::ins, nullptr);
  ParcelMngr& m = *ParcelMngr::ins;
  host.SetAxes(1, 0);
  host.StepSeconds(2.0f);
  host.SetAxes(0, 0);
  host.Step();
  const float camX = host.Find("Main Camera")->localPosition.x;
  EXPECT_GT(camX, 20.0f);
  EXPECT_NEAR(static_cast<float>(m.parcelC->iWorldX), camX, 6.5f);
  // Space opens the view around the centre, as opening a cell would.
  host.Find("Main Camera")->localPosition = {40, -30, -10};
  host.Step();
  EXPECT_FALSE(m.GetCell(42, -33)->cellInfo->IsRevealed());
  host.PressKey(Key::Space);
  host.Step();
  host.ReleaseKey(Key::Space);
  EXPECT_TRUE(m.GetCell(42, -33)->cellInfo->IsRevealed());
  EXPECT_FALSE(m.GetCell(35, -30)->cellInfo->IsRevealed());  // five columns away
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
      host.StepUntilPlayable();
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

// The cell view dresses the records: the depth band's looks, tunnels shaded
// by their solid neighbours, and neighbours redrawn when a cell is dug.
TEST_F(MineSceneTest, CellsShowTheLooksOfTheirDepthAndNeighbours) {
  MineScene::options.freeCamera = true;  // the viewer digs with Enter
  HeadlessHost host;
  host.LoadScene(MineScene::kName);
  host.StepUntilPlayable();
  ParcelMngr& m = *ParcelMngr::ins;
  const Art& art = Art::Shared();
  auto bg = [&](int x, int y) { return m.GetCell(x, y)->goBg->GetComponent<engine::SpriteRenderer>(); };
  auto dig = [&](float x, float y) {
    host.Find("Main Camera")->localPosition = {x, y, -10};
    host.PressKey(Key::Enter);
    host.Step();
    host.ReleaseKey(Key::Enter);
    host.Step();
  };
  // Two soil cells side by side deep down, in a fresh world where nothing is dug yet.
  host.Find("Main Camera")->localPosition = {40, -300, -10};
  host.StepFrames(3);
  auto soil = [&](int x, int y) {
    const Cell* c = m.GetCell(x, y);
    return c && c->cellInfo->GetCellType() == CellInfo::CellTypes::Dirt_0;
  };
  int fx = 0, fy = 0;
  for (int y = -297; y > -303 && !fx; --y)
    for (int x = 36; x < 44 && !fx; ++x)
      if (soil(x, y) && soil(x + 1, y) && CellLook::BandOf(x, y) == CellLook::BandOf(x + 1, y)) {
        fx = x;
        fy = y;
      }
  ASSERT_NE(fx, 0) << "no soil pair found";
  const Art::BandLooks& band = art.Bands()[static_cast<size_t>(CellLook::BandOf(fx, fy))];

  dig(static_cast<float>(fx), static_cast<float>(fy));
  EXPECT_EQ(m.GetCell(fx, fy)->cellInfo->GetCellType(), CellInfo::CellTypes::Dirt_Bg);  // the record is plain
  EXPECT_EQ(bg(fx, fy)->sprite, band.tunnel[15]);  // walled in on all sides
  // The neighbour to the right has been seen now and shows its band's soil.
  const engine::Sprite* right = bg(fx + 1, fy)->sprite;
  EXPECT_TRUE(std::count(band.soil.begin(), band.soil.end(), right) +
              std::count(band.decor.begin(), band.decor.end(), right))
      << (right ? right->name : "none");

  dig(static_cast<float>(fx + 1), static_cast<float>(fy));
  // Each of the two dug cells now opens towards the other.
  EXPECT_EQ(bg(fx, fy)->sprite, band.tunnel[15 & ~CellLook::kRight]);
  EXPECT_EQ(bg(fx + 1, fy)->sprite, band.tunnel[15 & ~CellLook::kLeft]);

  // Near the surface the top band's pictures show, flipped or not.
  host.Find("Main Camera")->localPosition = {0, -3, -10};
  host.StepFrames(3);
  ASSERT_NE(m.GetCell(-4, -1), nullptr);
  const engine::Sprite* top = bg(-4, -1)->sprite;
  const Art::BandLooks& first = art.Bands().front();
  EXPECT_TRUE(std::count(first.soil.begin(), first.soil.end(), top) +
              std::count(first.decor.begin(), first.decor.end(), top) +
              std::count(first.stone.begin(), first.stone.end(), top) +
              std::count(first.minerals.begin(), first.minerals.end(), top))
      << (top ? top->name : "none");
}

}  // namespace
}  // namespace underdig

namespace underdig {
namespace {

TEST_F(MineSceneTest, PositionsRoundHalfToEvenAndTheSurfaceIsRowOne) {
  SkipTutorial();
  HeadlessHost host;
  host.LoadScene(MineScene::kName);
  host.StepUntilPlayable();
  Roby& roby = *Roby::ins;
  struct Case {
    float x, y;
    int cx, cy;
  } cases[] = {{2.5f, -2.5f, 2, -2},  {3.5f, -3.5f, 4, -4}, {-2.5f, 0.42f, -2, 1},
               {-3.5f, 0.41f, -4, 0}, {0.49f, -0.5f, 0, 0}, {7.51f, -10.2f, 8, -10}};
  for (const Case& c : cases) {
    roby.UpdateCurPos(c.x, c.y);
    EXPECT_EQ(roby.iCurX, c.cx) << c.x;
    EXPECT_EQ(roby.iCurY, c.cy) << c.y;
  }
  EXPECT_EQ(host.Text("txCurPos"), "8,-10");
  EXPECT_EQ(US::ins->iMaxDeep, 10);
  roby.UpdateCurPos(0, 1);
  EXPECT_EQ(US::ins->iMaxDeep, 10);  // never less
}

// The on-screen arrows hold a direction while pressed, on a desktop with the
// option and on a touch host, where nothing else steers.
TEST_F(MineSceneTest, TheArrowButtonsSteerWhileHeld) {
  SkipTutorial();
  for (RuntimePlatform kind : {RuntimePlatform::Desktop, RuntimePlatform::Android}) {
    MineScene::options.arrows = kind == RuntimePlatform::Desktop;
    HeadlessHost host(1280, 720, kind);
    host.LoadScene(MineScene::kName);
    host.StepSeconds(0.5f);
    ASSERT_TRUE(host.IsShown("btnCtrlRight"));
    host.PointerDown(host.CenterOf("btnCtrlRight"));
    host.StepSeconds(0.5f);
    EXPECT_EQ(InputMngr::ins->moveType, InputMngr::MoveTypes::Right);
    EXPECT_GT(Roby::ins->gameObject->localPosition.x, 0.8f);
    host.PointerMove({640, 400});  // released away from the button still lets go
    host.PointerUp({640, 400});
    host.Step();
    EXPECT_EQ(InputMngr::ins->moveType, InputMngr::MoveTypes::None);
    // Off the buttons, and on a touch host without a touch, nothing is "over a control".
    EXPECT_FALSE(InputMngr::IsPointerOverControl(kind != RuntimePlatform::Desktop));
    engine::SceneManager::Unload();
  }
}

// Straight down a hundred rows, through a dozen parcels, and back up the shaft.
TEST_F(MineSceneTest, TheRobotDigsAHundredRowsDownAndClimbsBack) {
  SkipTutorial();
  settings.SetInt("g_4_iFuelLevel", 100);
  settings.SetFloat("g_4_fFuelRem", 1100);
  settings.SetInt("g_4_iDrillLevel", 20);
  settings.SetInt("g_4_iCargoLevel", 200);
  settings.Commit();
  HeadlessHost host;
  host.LoadScene(MineScene::kName);
  host.StepSeconds(0.5f);
  Roby& roby = *Roby::ins;
  roby.gameObject->localPosition.x = 5;
  host.SetAxes(0, -1);
  for (int frame = 0; frame < 60 * 120 && roby.iCurY > -100; ++frame) {
    // Stone cannot be drilled: the column is cleared of it just ahead.
    if (Cell* below = ParcelMngr::ins->GetCell(5, roby.iCurY - 1); below && below->cellInfo->IsStone())
      below->cellInfo->SetCellType(CellInfo::CellTypes::Dirt_0, true);
    if (GameMngr::ins->bPaused) roby.BtnShowInfOkClick();  // a full hold says so; play on
    host.Step();
  }
  EXPECT_LE(roby.iCurY, -100);
  EXPECT_GE(US::ins->iMaxDeep, 100);
  host.SetAxes(0, 1);
  for (int frame = 0; frame < 60 * 120 && roby.robyState != Roby::RobyStates::Ground; ++frame) host.Step();
  host.SetAxes(0, 0);
  EXPECT_EQ(roby.robyState, Roby::RobyStates::Ground);
  EXPECT_EQ(roby.gameObject->localPosition.y, 0.825f);
  EXPECT_FALSE(roby.bRescueAfterUpdate);
}

}  // namespace
}  // namespace underdig
