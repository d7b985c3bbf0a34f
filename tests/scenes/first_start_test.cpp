// A new game's first start makes its 72 parcels behind the slot menu's
// "Loading..." slide, one window of nine a frame, and plays only once they
// are all made.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "autoplay/sandbox.h"
#include "game/game_mngr.h"
#include "platform/engine/draw_command.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/headless/headless_host.h"
#include "platform/queued_file_system.h"
#include "platform/services.h"
#include "robot/roby.h"
#include "scenes/mine_scene.h"
#include "scenes/welcome_scene.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/parcel_mngr.h"
#include "world/us.h"

namespace underdig {
namespace {

// The data directory's files (the store aside) and every stored value.
struct Saved {
  std::map<std::string, std::string> files;
  std::map<std::string, std::pair<int, float>> values;
  bool operator==(const Saved&) const = default;
};

Saved SavedIn(Sandbox& box) {
  Saved s;
  for (const std::string& name : box.files.ListFileNames("", "")) {
    if (name.starts_with("settings.sqlite3")) continue;
    s.files[name] = box.files.ReadAllText(box.files.PathOf(name)).value_or("unreadable");
  }
  box.settings.Commit();
  for (const std::string& key : box.settings.Keys(""))
    s.values[key] = {box.settings.GetInt(key, -12345), box.settings.GetFloat(key, -12345.0f)};
  return s;
}

// A new player's first start straight into the game scene, the world made
// in the start's frame or spread over frames; what it left once play runs.
Saved FirstStart(bool oneFrame, int& frames) {
  Sandbox box(7);
  GameMngr::bStartInOneFrame = oneFrame;
  HeadlessHost host;
  host.LoadScene(MineScene::kName);
  frames = host.StepUntilPlayable();
  GameMngr::bStartInOneFrame = false;
  EXPECT_EQ(GameMngr::ins->gameState, GameMngr::GameStates::Game);
  return SavedIn(box);
}

TEST(FirstStartTest, SpreadOverFramesItLeavesWhatTheOneFrameStartLeft) {
  int oneFrame = 0, spread = 0;
  const Saved once = FirstStart(true, oneFrame);
  const Saved spreadOut = FirstStart(false, spread);
  EXPECT_EQ(oneFrame, 1);
  // The scene's starts, eight windows, the start window, then the profile saved and play.
  EXPECT_EQ(spread, 11);
  EXPECT_EQ(once.files.size(), 78u);
  EXPECT_TRUE(once == spreadOut);
  for (const auto& [name, text] : once.files) {
    const auto it = spreadOut.files.find(name);
    EXPECT_TRUE(it != spreadOut.files.end() && it->second == text) << name;
  }
  EXPECT_EQ(once.values, spreadOut.values);
}

// With the game's writer thread the first start's save lands behind the
// first frames of play: once it has, the data directory is what the start
// leaves within its frames; a game left and entered again at once is the
// one saved (its sample tube there).
TEST(FirstStartTest, ItsSaveOnTheWriterThreadLandsWholeAndIsEnteredAgainAtOnce) {
  int frames = 0;
  const Saved inFrame = FirstStart(false, frames);
  Sandbox box(7);
  {
    QueuedFileSystem queued(box.files);
    Services::files = &queued;
    {
      HeadlessHost host;
      host.LoadScene(MineScene::kName);
      host.StepUntilPlayable();
      ParcelMngr::ins->WaitForSave();
      queued.Drain();
      EXPECT_TRUE(SavedIn(box) == inFrame);
    }
    Services::files = &box.files;
  }
  Sandbox again(7);
  QueuedFileSystem queued(again.files);
  Services::files = &queued;
  {
    HeadlessHost host;
    host.LoadScene(MineScene::kName);
    host.StepUntilPlayable();
    host.LoadScene(MineScene::kName);  // the save may still be landing
    host.StepUntilPlayable();
    const Cell* tube = ParcelMngr::ins->GetCell(2, -3);
    ASSERT_TRUE(tube && tube->cellInfo);
    EXPECT_EQ(tube->cellInfo->GetCellSubType(), CellInfo::CellSubTypes::TubeTB);
    EXPECT_TRUE(US::ins->bTubeSampleCreated);
  }
  Services::files = &again.files;
}

std::vector<std::string> TextsShown(const HeadlessHost& host) {
  std::vector<std::string> texts;
  for (const engine::DrawCommand& c : host.Frame().commands)
    if (c.kind == engine::DrawCommand::Kind::Text) texts.push_back(c.text);
  return texts;
}

// Picked in the slot menu: while the world is made the screen stays on the
// slide's last frame and nothing plays, whatever the player does; each
// frame makes at most one window and nothing is saved before the last.
TEST(FirstStartTest, WhileItsWorldIsMadeTheSlideStaysAndNothingPlays) {
  Sandbox box(7);
  HeadlessHost host;
  host.LoadScene(WelcomeScene::kName);
  host.StepSeconds(0.5f);
  ASSERT_TRUE(host.ClickButton("btnSlot0"));
  while (engine::SceneManager::Current()->Name() != MineScene::kName) host.Step();
  const std::vector<std::string> slide = TextsShown(host);
  ASSERT_NE(std::find(slide.begin(), slide.end(), "Loading..."), slide.end());
  const size_t commands = host.Frame().commands.size();

  // Right, and a press where the pause button is.
  host.SetAxes(1, 0);
  host.PointerDown(host.CenterOf("btnPause"));
  size_t made = 0;
  int held = 0;
  for (;;) {
    host.Step();
    const size_t now = box.files.ListFileNames("parcel_game_", ".txt").size();
    EXPECT_LE(now - made, 9u);
    made = now;
    if (!engine::SceneManager::Current()->Held()) break;
    ASSERT_LT(++held, 20);
    EXPECT_EQ(TextsShown(host), slide);
    EXPECT_EQ(host.Frame().commands.size(), commands);
    EXPECT_EQ(GameMngr::ins->gameState, GameMngr::GameStates::None);
    EXPECT_EQ(Roby::ins->gameObject->localPosition.x, 0.0f);
    EXPECT_FALSE(box.settings.HasKey("g_0_bWorldBuffered"));
  }
  EXPECT_EQ(held, 10);
  EXPECT_EQ(made, 78u);
  EXPECT_EQ(GameMngr::ins->gameState, GameMngr::GameStates::Game);
  EXPECT_EQ(box.settings.GetInt("g_0_bWorldBuffered", 0), 1);
  host.PointerUp(host.CenterOf("btnPause"));
  host.SetAxes(0, 0);
  host.StepSeconds(0.5f);
  // The game came up with its first tutorial text, not the pause menu.
  EXPECT_EQ(host.Text("txMenuInfText"), Roby::kTutorial0);
  EXPECT_FALSE(host.IsShown("maPause"));
}

}  // namespace
}  // namespace underdig
