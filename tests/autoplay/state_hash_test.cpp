#include "autoplay/state_hash.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "autoplay/bot.h"
#include "platform/engine/scene_manager.h"
#include "platform/headless/headless_host.h"
#include "sandbox.h"
#include "scenes/mine_scene.h"
#include "scenes/scenes.h"
#include "world/us.h"

namespace underdig {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// After a save of the bot's, the game read back at the next start is the
// save of record; every planted mix of another state into it is caught: a
// profile value, a game file the save wrote, a saved block the save does
// not name (the last one went unseen when only named files were compared).
TEST(StateHashTest, DiffersFromCatchesEveryPlantedMixedSave) {
  Sandbox box(5);
  TestDir logDir;
  const std::string log = logDir.path + "/saves.log";
  {
    HeadlessHost host;
    engine::SceneManager::LoadScene(FirstScene());
    Bot bot(host, 5, true);
    bot.SetSaveLog(log);
    for (int i = 0; i < 40 && bot.Stats().saves < 1; ++i) ASSERT_TRUE(bot.Play(5)) << bot.Problem();
    ASSERT_GE(bot.Stats().saves, 1);
  }
  const std::vector<std::string> accepted = Bot::AcceptedSaves(Slurp(log));
  ASSERT_EQ(accepted.size(), 1u);
  const std::string& record = accepted.front();
  engine::SceneManager::Unload();

  HeadlessHost host;
  // The next start: the game loaded from what is stored.
  auto restart = [&host] {
    engine::SceneManager::Unload();
    host.LoadScene(MineScene::kName);
    host.Step();
  };
  restart();
  ASSERT_NE(US::ins, nullptr);
  EXPECT_EQ(StateHash::DiffersFrom(record), "");

  // A profile value from a save that did not land with the files.
  const std::string coins = "g_" + std::to_string(US::ins->GetGameId()) + "_iCoinCount";
  const int saved = box.settings.GetInt(coins);
  box.settings.SetInt(coins, saved + 1);
  ASSERT_TRUE(box.settings.Commit());
  restart();
  EXPECT_EQ(StateHash::DiffersFrom(record), "the profile or the hold");
  box.settings.SetInt(coins, saved);
  ASSERT_TRUE(box.settings.Commit());
  restart();
  ASSERT_EQ(StateHash::DiffersFrom(record), "");

  // A game file the save wrote, renamed over by a later save that stopped.
  std::istringstream words(record);
  std::string word, named, savedBlock;
  while (words >> word)
    if (word.starts_with("parcel_game_")) {
      const std::string name = word.substr(0, word.find('='));
      if (named.empty()) named = name;
      const auto text = box.files.ReadAllText(box.files.PathOf(name));
      if (savedBlock.empty() && text && text->find("IsExists") != std::string::npos) savedBlock = name;
    }
  ASSERT_FALSE(named.empty());
  ASSERT_FALSE(savedBlock.empty());
  const std::string original = *box.files.ReadAllText(box.files.PathOf(named));
  ASSERT_TRUE(box.files.WriteAllText(box.files.PathOf(named), original + " "));
  EXPECT_EQ(StateHash::DiffersFrom(record), "the game file " + named + " differs");
  ASSERT_TRUE(box.files.WriteAllText(box.files.PathOf(named), original));

  // A saved block under a name the save does not know: a temporary file
  // made a game file by a save that never finished.
  const std::string stray = "parcel_game_" + std::to_string(US::ins->GetGameId()) + "_p990_m990.txt";
  ASSERT_TRUE(
      box.files.WriteAllText(box.files.PathOf(stray), *box.files.ReadAllText(box.files.PathOf(savedBlock))));
  EXPECT_EQ(StateHash::DiffersFrom(record), "the game file " + stray + " is not the save's");
  // Terrain only generated since the save is no part of it and no mix.
  ASSERT_TRUE(box.files.WriteAllText(box.files.PathOf(stray), "cell_0_0_cellType : 3 : System.Int32"));
  EXPECT_EQ(StateHash::DiffersFrom(record), "");
}

}  // namespace
}  // namespace underdig
