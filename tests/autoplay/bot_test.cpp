#include "autoplay/bot.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace underdig
