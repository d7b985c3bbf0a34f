#include "scenes/welcome_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/game_mngr.h"
#include "game/menu_welcome.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui_image.h"
#include "platform/engine/ui_rect.h"
#include "platform/headless/headless_host.h"
#include "platform/input.h"
#include "robot/roby.h"
#include "scene_fixture.h"
#include "scenes/art.h"
#include "world/achievements.h"
#include "world/cell_look.h"
#include "world/us.h"

namespace underdig {
namespace {

using WelcomeSceneTest = SceneTest;

TEST_F(WelcomeSceneTest, CaptionsTellEmptyFromUsedSlots) {
  settings.SetInt("listSlotGameIds_1", 0);
  settings.Commit();
  HeadlessHost host;
  host.LoadScene(WelcomeScene::kName);
  host.StepSeconds(0.5f);
  EXPECT_EQ(host.Text("btnSlot0Text"), "Slot 1 - Empty");
  EXPECT_EQ(host.Text("btnSlot1Text"), "Slot 2 - Load");
  EXPECT_EQ(host.Text("btnSlot2Text"), "Slot 3 - Empty");
  EXPECT_EQ(host.Text("txVersion"), "");
  EXPECT_TRUE(host.IsShown("maSlot"));
  EXPECT_FALSE(host.IsShown("maLoading"));
}

// A slot with a game shows its card: the caption as ever, then the deepest
// row, the coins and the time played, a picture of the deepest band, and a
// button to its records; an empty slot shows only its caption.
TEST_F(WelcomeSceneTest, SlotCardsTellEachGamesStoryAndOpenItsRecords) {
  settings.SetInt("listSlotGameIds_1", 7);
  settings.SetInt("g_7_iCoinCount", 12345);
  settings.SetInt("g_7_iBestSale", 820);
  settings.SetInt("rec_7_iDeepestRow", 412);
  settings.SetInt("rec_7_iSecondsPlayed", 3 * 3600 + 5 * 60 + 9);
  settings.SetInt("rec_7_listMineralsDug_5", 31);
  settings.SetInt("rec_7_iAchievements", 1 << 4);
  settings.Commit();
  HeadlessHost host;
  host.LoadScene(WelcomeScene::kName);
  host.StepSeconds(0.5f);
  EXPECT_EQ(host.Text("btnSlot1Text"), "Slot 2 - Load");
  EXPECT_EQ(host.Text("txSlotInfo1"), "Row -412 | 12,345 coins | 3h 05m");
  EXPECT_TRUE(host.IsShown("imgSlotBand1"));
  EXPECT_TRUE(host.IsShown("btnSlotRecords1"));
  const auto* band = host.Find("imgSlotBand1")->GetComponent<engine::UiImage>();
  EXPECT_EQ(band->sprite, Art::Shared().Bands()[CellLook::BandOf(0, -412)].soil.front());
  EXPECT_EQ(host.Text("btnSlot0Text"), "Slot 1 - Empty");
  EXPECT_FALSE(host.IsShown("txSlotInfo0"));
  EXPECT_FALSE(host.IsShown("imgSlotBand0"));
  EXPECT_FALSE(host.IsShown("btnSlotRecords0"));

  ASSERT_TRUE(host.ClickButton("btnSlotRecords1"));
  host.StepSeconds(0.5f);
  EXPECT_TRUE(host.IsShown("maRecords"));
  EXPECT_FALSE(host.IsShown("maSlot"));
  EXPECT_EQ(host.Text("txRecordsTitle"), "Slot 2 - Records");
  EXPECT_EQ(host.Text("txRecordValue0"), "-412");
  EXPECT_EQ(host.Text("txRecordValue1"), "3h 05m");
  EXPECT_EQ(host.Text("txRecordValue4"), "820");
  EXPECT_EQ(host.Text("txRecordMineral5"), "31");
  EXPECT_EQ(host.Text("txRecordMineral6"), "-");
  EXPECT_EQ(host.Text("txBadgeName"), "1 of " + std::to_string(Achievements::kCount) + " badges");
  ASSERT_TRUE(host.ClickButton("btnBadge4"));
  EXPECT_EQ(host.Text("txBadgeName"), "Row -100 - earned");
  EXPECT_EQ(host.Text("txBadgeCondition"), "Reach row -100");
  ASSERT_TRUE(host.ClickButton("btnBadge5"));
  EXPECT_EQ(host.Text("txBadgeName"), "Row -250 - locked");
  // Esc goes back as Close does, and a slot can be picked again.
  host.TapKey(Key::Escape);
  host.StepSeconds(0.5f);
  EXPECT_FALSE(host.IsShown("maRecords"));
  EXPECT_TRUE(host.IsShown("maSlot"));
  ASSERT_TRUE(host.ClickButton("btnSlot1"));
  host.StepSeconds(0.6f);
  EXPECT_EQ(engine::SceneManager::Current()->Name(), "Mine");
}

// The focused card's key hint (Enter, or A with a controller) sits in the
// button's corner beside the band picture, never over it.
TEST_F(WelcomeSceneTest, TheKeyHintOfAFocusedCardLeavesItsPictureClear) {
  settings.SetInt("listSlotGameIds_0", 3);
  settings.SetInt("rec_3_iDeepestRow", 40);
  settings.Commit();
  HeadlessHost host;
  host.LoadScene(WelcomeScene::kName);
  host.StepSeconds(0.5f);
  host.TapKey(Key::Down);  // shows the focus on slot 1
  auto rectOf = [&](const char* name) {
    return host.Find(name)->GetComponent<engine::UiRect>()->ScreenRect();
  };
  auto apart = [](const engine::Rect& a, const engine::Rect& b) {
    return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
  };
  ASSERT_TRUE(host.IsShown("imgSlotBand0"));
  ASSERT_TRUE(host.IsShown("btnSlot0Hint"));
  EXPECT_EQ(host.Text("btnSlot0HintText"), "Enter");
  EXPECT_TRUE(apart(rectOf("btnSlot0Hint"), rectOf("imgSlotBand0")));
  host.SetAxes(0, 1);  // a controller: up, where nothing lies
  host.Step();
  host.SetAxes(0, 0);
  host.Step();
  ASSERT_TRUE(host.IsShown("btnSlot0Hint"));
  EXPECT_EQ(host.Text("btnSlot0HintText"), "A");
  EXPECT_TRUE(apart(rectOf("btnSlot0Hint"), rectOf("imgSlotBand0")));
}

// A first game picked in slot 3 gets id 0; the game scene then runs its
// start order once, and a second press during the slide changes nothing.
TEST_F(WelcomeSceneTest, APickedSlotGetsAGameAndOpensTheMine) {
  HeadlessHost host;
  host.LoadScene(WelcomeScene::kName);
  host.StepSeconds(0.5f);
  ASSERT_TRUE(host.ClickButton("btnSlot2"));
  EXPECT_TRUE(host.ClickButton("btnSlot0"));  // still on screen while it slides away
  host.StepSeconds(0.6f);
  ASSERT_EQ(engine::SceneManager::Current()->Name(), "Mine");
  host.Step();
  EXPECT_EQ(settings.GetInt("iSlotNo", -1), 2);
  EXPECT_EQ(settings.GetInt("listSlotGameIds_2", -1), 0);
  EXPECT_EQ(settings.GetInt("listSlotGameIds_0", -1), -1);
  EXPECT_EQ(settings.GetInt("iLastGameId", -1), 0);
  ASSERT_NE(GameMngr::ins, nullptr);
  EXPECT_EQ(GameMngr::ins->gameState, GameMngr::GameStates::Game);
  EXPECT_EQ(US::ins->GetGameId(), 0);
  EXPECT_TRUE(files.Exists(files.PathOf("parcel_game_0_p0_m5.txt")));
  EXPECT_EQ(Roby::ins->robyState, Roby::RobyStates::Tutorial);
  EXPECT_EQ(host.Text("txMenuInfText"), Roby::kTutorial0);
  EXPECT_EQ(host.Text("txCurPos"), "0,1");  // the HUD's cell box is not empty under the tutorial
}

// A damaged store at start: the slot menu says so in a dialog before the
// slots (what happened, where the copy is, what was read back), the slots
// show what was recovered, and a new game does not take the id of a game
// whose files are still in the folder.
TEST_F(WelcomeSceneTest, ADamagedStoreIsToldOnTheSlotMenuAndCostsNoGame) {
  const std::string path = dir.path + "/other.sqlite3";
  {
    SettingsStore old(path);
    old.SetInt("listSlotGameIds_1", 0);
    old.SetInt("iLastGameId", 0);
    old.SetInt("g_0_iCoinCount", 740);
    ASSERT_TRUE(old.Commit());
  }
  ASSERT_TRUE(files.WriteAllText(files.PathOf("parcel_game_0_p0_m5.txt"), "the old world"));
  {
    std::string bytes = *files.ReadAllText(path);
    bytes[0] = 'X';  // another header magic: SQLite refuses the whole file
    ASSERT_TRUE(files.WriteAllText(path, bytes));
  }
  SettingsStore damaged(path);
  ASSERT_EQ(damaged.SetAside().found, SettingsStore::SetAsideReport::Found::kDamaged);
  Services::settings = &damaged;

  HeadlessHost host;
  host.LoadScene(WelcomeScene::kName);
  host.StepSeconds(0.5f);
  EXPECT_TRUE(host.IsShown("maStoreNotice"));
  EXPECT_FALSE(host.IsShown("maSlot"));
  const std::string notice = host.Text("txStoreNotice");
  EXPECT_NE(notice.find("damaged"), std::string::npos) << notice;
  // The path is broken over lines to fit; joined again it is all there.
  std::string joined;
  for (char c : notice)
    if (c != '\n') joined += c;
  EXPECT_NE(joined.find(path + ".corrupt-1"), std::string::npos) << notice;
  EXPECT_NE(notice.find("3 saved values were read back"), std::string::npos) << notice;
  for (size_t start = 0, end; start < notice.size(); start = end + 1) {
    end = std::min(notice.find('\n', start), notice.size());
    EXPECT_LE(end - start, MenuWelcome::kNoticeLineLength);
  }

  ASSERT_TRUE(host.ClickButton("btnShowInfOk"));
  host.StepSeconds(0.5f);
  EXPECT_FALSE(host.IsShown("maStoreNotice"));
  EXPECT_TRUE(host.IsShown("maSlot"));
  EXPECT_EQ(host.Text("btnSlot1Text"), "Slot 2 - Load");
  ASSERT_TRUE(host.ClickButton("btnSlot0"));
  host.StepSeconds(0.6f);
  host.Step();
  ASSERT_NE(US::ins, nullptr);
  EXPECT_EQ(US::ins->GetGameId(), 1);
  EXPECT_EQ(*files.ReadAllText(files.PathOf("parcel_game_0_p0_m5.txt")), "the old world");
  EXPECT_EQ(damaged.GetInt("g_0_iCoinCount"), 740);
  // Told once a run.
  engine::SceneManager::Unload();
  host.LoadScene(WelcomeScene::kName);
  host.StepSeconds(0.5f);
  EXPECT_FALSE(host.IsShown("maStoreNotice"));
  EXPECT_TRUE(host.IsShown("maSlot"));
  engine::SceneManager::Unload();
  Services::settings = &settings;
}

}  // namespace
}  // namespace underdig
