#include "autoplay/bot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/services.h"
#include "test_dir.h"

#include "platform/engine/scene_manager.h"
#include "platform/headless/headless_host.h"
#include "sandbox.h"
#include "scenes/scenes.h"

namespace underdig {
namespace {

// Two minutes of game time from a new game, every invariant checked after
// every frame. scripts/soak.sh plays longer.
TEST(BotTest, TwoMinutesOfPlayBreakNothing) {
  Sandbox box(3);
  HeadlessHost host;
  engine::SceneManager::LoadScene(FirstScene());
  Bot bot(host, 3);
  EXPECT_TRUE(bot.Play(120)) << bot.Problem() << "\n" << bot.Stats().Text();
  const Bot::Counts& c = bot.Stats();
  EXPECT_GE(c.games, 1);
  EXPECT_GT(c.digs, 20) << c.Text();
  EXPECT_GT(c.sales + c.refuels, 0) << c.Text();
}

// The same by the keyboard alone: the focus walked to every panel button.
TEST(BotTest, TwoMinutesByFocusNavigationAlone) {
  Sandbox box(5);
  HeadlessHost host;
  engine::SceneManager::LoadScene(FirstScene());
  Bot bot(host, 5);
  bot.SetFocusOnly(true);
  EXPECT_TRUE(bot.Play(120)) << bot.Problem() << "\n" << bot.Stats().Text();
  const Bot::Counts& c = bot.Stats();
  EXPECT_GE(c.games, 1);
  EXPECT_GT(c.digs, 20) << c.Text();
  EXPECT_GT(c.sales + c.refuels, 0) << c.Text();
}

// A disk that fills up at a chosen moment: every staged file of a save is refused.
class FillingDisk : public FileSystem {
 public:
  using FileSystem::FileSystem;
  bool full = false;
  bool WriteAllText(const std::string& path, std::string_view text, Durability durability) override {
    if (full && path.ends_with(".staged")) {
      SetLastError(ENOSPC);
      return false;
    }
    return FileSystem::WriteAllText(path, text, durability);
  }
};

// A save the game says did not land is written down as failed, never with
// a record: a start after it must find the save before.
TEST(BotTest, AFailedSaveIsLoggedAsFailed) {
  Sandbox box(5);
  FillingDisk disk(box.path);
  Services::files = &disk;
  TestDir logDir;
  const std::string log = logDir.path + "/saves.log";
  HeadlessHost host;
  engine::SceneManager::LoadScene(FirstScene());
  Bot bot(host, 5, true);
  bot.SetSaveLog(log);
  for (int i = 0; i < 150 && bot.Stats().saves < 1; ++i) ASSERT_TRUE(bot.Play(2)) << bot.Problem();
  ASSERT_EQ(bot.Stats().saves, 1) << bot.Stats().Text();
  disk.full = true;
  for (int i = 0; i < 150 && bot.Stats().failedSaves < 1; ++i) ASSERT_TRUE(bot.Play(2)) << bot.Problem();
  ASSERT_EQ(bot.Stats().failedSaves, 1) << bot.Stats().Text();
  EXPECT_EQ(bot.Stats().saves, 1);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  const std::string lines = text.str();
  EXPECT_NE(lines.find("\nfailed The game could not be saved: the disk is full."), std::string::npos)
      << lines;
  // The failed save was never decided: only the first one may come back.
  const std::vector<std::string> accepted = Bot::AcceptedSaves(lines);
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_NE(lines.find("saved " + accepted.front()), std::string::npos);
  engine::SceneManager::Unload();
}

}  // namespace
}  // namespace underdig
