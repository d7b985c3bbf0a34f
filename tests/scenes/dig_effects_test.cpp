/*
 * Steps a headless scene by single frames and short spans to check feedback on screen: dust and a
 * flash that follow drilling and collecting, and a coin text that climbs to a higher count but
 * takes a lower one at once.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/scene_object.h"
#include "play_fixture.h"
#include "scenes/coin_counter.h"
#include "scenes/dig_effects.h"
#include "world/cargo.h"

namespace underdig {
namespace {

class DigEffectsTest : public PlayTest {
 protected:
  bool Shown(const char* name) { return host.Find(name)->ActiveSelf(); }
};

TEST_F(DigEffectsTest, DustAtTheFaceWhileDrillingAndAGlintForTheMineral) {
  RestAt(0, -10);
  Put(-1, -10, Types::Gold, Items::None, 30);
  EXPECT_FALSE(Shown("goDigDust"));
  host.SetAxes(-1, 0);
  host.StepFrames(3);
  ASSERT_EQ(roby().robyState, States::DigLeft);
  ASSERT_TRUE(Shown("goDigDust"));
  const engine::Vec3 dust = host.Find("goDigDust")->localPosition;
  EXPECT_NEAR(dust.x, -0.5f, 0.05f);  // between the robot and the cell it drills
  EXPECT_FALSE(Shown("goCollectFlash"));
  const int held = roby().cargo->iContentCount;
  // Stops on the very frame the mineral is collected, because the flash is checked before another
  // step; the 120 frame cap ends the wait if nothing is collected.
  for (int f = 0; f < 120 && roby().cargo->iContentCount == held; ++f) host.Step();
  host.SetAxes(0, 0);
  ASSERT_EQ(roby().cargo->iContentCount, held + 1);
  EXPECT_TRUE(Shown("goCollectFlash"));
  host.Step();
  EXPECT_FALSE(Shown("goDigDust"));  // the cell is open: no more drilling
  host.StepSeconds(DigEffects::kFlashTime);
  EXPECT_FALSE(Shown("goCollectFlash"));
}

TEST_F(DigEffectsTest, CoinsCountUpAndDropAtOnce) {
  const int start = us().iCoinCount;
  // Lets the text settle on the starting count before coins are added.
  host.Step();
  us().iCoinCount += 200;
  host.Step();
  const int shown = std::stoi(host.Text("txCoinCount"));
  EXPECT_GT(shown, start);
  EXPECT_LT(shown, start + 200);
  host.StepSeconds(0.2f);
  EXPECT_GT(std::stoi(host.Text("txCoinCount")), shown);  // still counting
  // A whole count time on top of the frames already run, so the climb must be over.
  host.StepSeconds(CoinCounter::kCountTime);
  EXPECT_EQ(host.Text("txCoinCount"), std::to_string(start + 200));
  us().iCoinCount -= 50;
  host.Step();
  EXPECT_EQ(host.Text("txCoinCount"), std::to_string(start + 150));
  EXPECT_EQ(CoinCounter::Shown(10, 110, 0), 10);
  EXPECT_EQ(CoinCounter::Shown(10, 110, 1), 110);
  // An even climb would give 10 + 100 * 0.5 = 60 at half time, so more than 60 means a fast start.
  EXPECT_GT(CoinCounter::Shown(10, 110, 0.5f), 60);  // quick at first
}

}  // namespace
}  // namespace underdig
