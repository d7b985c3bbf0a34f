#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/game_mngr.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "play_fixture.h"
#include "scenes/stone_wobble.h"
#include "world/cell.h"
#include "world/parcel_mngr.h"

namespace underdig {
namespace {

class StoneWobbleTest : public PlayTest {
 protected:
  // A stone at (12, -15) over an open cell, set loose; the frames until it
  // dropped, and what its pictures did meanwhile.
  struct Run {
    int dropFrame = -1;
    std::vector<float> shifts;  ///< the stone's picture x, each frame before the drop
    bool dustUnder = true;      ///< dust shown right under the stone every frame
    bool dustAfter = false;     ///< dust still shown there after the drop
  };
  Run Loosen() {
    RestAt(12, -18);
    Put(12, -16, Types::Dirt_Bg);
    Put(12, -17, Types::Stone_1);  // where it lands: it stays there
    Put(12, -15, Types::Stone_0);
    ParcelMngr::ins->CheckCellForFalling(CellAt(12, -16), false);
    Run run;
    // Other stones of the generated rock may be loose too: only dust right under this one counts.
    auto dustUnder = [&] {
      for (int i = 0; i < 8; ++i)
        if (engine::SceneObject* d = host.Find("goStoneDust" + std::to_string(i));
            d && d->ActiveSelf() && std::abs(d->localPosition.x - 12) < 1e-4f &&
            std::abs(d->localPosition.y + 15.5f) < 1e-4f)
          return true;
      return false;
    };
    for (int f = 0; f < 400 && run.dropFrame < 0; ++f) {
      host.Step();
      Cell* stone = CellAt(12, -15);
      if (!stone->cellInfo->IsStone()) {
        run.dropFrame = f;
        break;
      }
      run.shifts.push_back(stone->goBg->localPosition.x);
      EXPECT_EQ(stone->goFr->localPosition.x, stone->goBg->localPosition.x);
      run.dustUnder = run.dustUnder && dustUnder();
    }
    run.dustAfter = dustUnder();
    return run;
  }
  static int Flips(const std::vector<float>& s, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to && i < s.size(); ++i) n += s[i] != s[i - 1] ? 1 : 0;
    return n;
  }
};

TEST_F(StoneWobbleTest, ALooseStoneWobblesFasterAndDropsDustUntilItFalls) {
  const Run run = Loosen();
  ASSERT_GT(run.dropFrame, 0);
  EXPECT_TRUE(run.dustUnder);
  EXPECT_FALSE(run.dustAfter);
  for (float s : run.shifts) EXPECT_EQ(std::abs(s), StoneWobble::kShift);  // a pixel either way
  const size_t n = run.shifts.size(), third = n / 3;
  EXPECT_GT(Flips(run.shifts, n - third, n), 2 * Flips(run.shifts, 0, third));
  // Fallen, both cells stand still: the emptied one and the one it landed in.
  EXPECT_EQ(CellAt(12, -15)->goBg->localPosition.x, 0.0f);
  EXPECT_EQ(CellAt(12, -16)->goBg->localPosition.x, 0.0f);
  EXPECT_TRUE(CellAt(12, -16)->cellInfo->IsStone());
}

TEST_F(StoneWobbleTest, TheStoneFallsInTheSameFrameWithoutTheWobble) {
  const int with = Loosen().dropFrame;
  host.Find("StoneWobble")->GetComponent<StoneWobble>()->enabled = false;
  const int without = Loosen().dropFrame;
  EXPECT_GT(with, 0);
  EXPECT_EQ(with, without);
}

TEST_F(StoneWobbleTest, PausedTheStoneHoldsStill) {
  RestAt(12, -18);
  Put(12, -16, Types::Dirt_Bg);
  Put(12, -15, Types::Stone_0);
  ParcelMngr::ins->CheckCellForFalling(CellAt(12, -16), false);
  host.StepSeconds(1.0f);
  GameMngr::ins->bPaused = true;
  const float held = CellAt(12, -15)->goBg->localPosition.x;
  EXPECT_NE(held, 0.0f);
  for (int f = 0; f < 30; ++f) {
    host.Step();
    EXPECT_EQ(CellAt(12, -15)->goBg->localPosition.x, held);
  }
}

}  // namespace
}  // namespace underdig
