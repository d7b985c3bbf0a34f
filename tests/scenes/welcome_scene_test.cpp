#include "scenes/welcome_scene.h"

#include <gtest/gtest.h>

#include "game/game_mngr.h"
#include "game/us.h"
#include "platform/engine/scene.h"
#include "platform/headless/headless_host.h"
#include "robot/roby.h"
#include "scene_fixture.h"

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
  settings.Commit();
  EXPECT_EQ(settings.GetInt("listSlotGameIds_2", -1), 0);
  EXPECT_EQ(settings.GetInt("listSlotGameIds_0", -1), -1);
  EXPECT_EQ(settings.GetInt("iSlotNo", -1), 2);
  EXPECT_EQ(settings.GetInt("iLastGameId", -1), 0);
  host.Step();
  ASSERT_NE(GameMngr::ins, nullptr);
  EXPECT_EQ(GameMngr::ins->gameState, GameMngr::GameStates::Game);
  EXPECT_EQ(US::ins->GetGameId(), 0);
  EXPECT_TRUE(files.Exists(files.PathOf("parcel_game_0_p0_m5.txt")));
  EXPECT_EQ(Roby::ins->robyState, Roby::RobyStates::Tutorial);
  EXPECT_EQ(host.Text("txMenuInfText"), Roby::kTutorial0);
}

}  // namespace
}  // namespace underdig
