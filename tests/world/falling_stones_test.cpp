#include <gtest/gtest.h>

#include "test_dir.h"
#include "world_fixture.h"

namespace underdig {
namespace {

using testing::LogCapture;
using testing::World;
using Types = CellInfo::CellTypes;
using Subs = CellInfo::CellSubTypes;

constexpr int kX = -3;  // a column of the start window's centre parcel
constexpr const char* kWarning = "Watch out for falling rocks.";

// Sets column kX from row -1 down, as play would have left it.
void Column(World& w, std::initializer_list<Types> fromRowMinus1) {
  int y = -1;
  for (Types t : fromRowMinus1) w.Set(kX, y--, t);
}

class FallingStonesTest : public ::testing::Test {
 protected:
  void SetUp() override { w.Prepared().Start(); }
  TestDir dir;
  World w{dir.path};
};

TEST_F(FallingStonesTest, StackedStonesDropOneAfterAnother) {
  Column(w, {Types::Dirt_0, Types::Stone_0, Types::Stone_1, Types::Dirt_Bg, Types::Dirt_0});
  w.Info(kX, -3).SetHealthMax(77.0f, false);
  LogCapture log;
  w.mngr->CheckCellForFalling(w.At(kX, -4), true);
  EXPECT_EQ(log.Count(kWarning), 1);
  ASSERT_EQ(w.mngr->listCellFalling, std::vector<Cell*>{w.At(kX, -3)});

  w.Step(0.25f, 9);  // 2.25 s
  EXPECT_EQ(w.Info(kX, -3).GetCellType(), Types::Stone_1);
  EXPECT_TRUE(w.mngr->bStoneFalling);
  w.Step(0.25f);  // 2.5 s: the lower stone lands and the upper one is loose
  EXPECT_EQ(w.Info(kX, -4).GetCellType(), Types::Stone_1);
  EXPECT_EQ(w.Info(kX, -4).GetHealthMax(), 77.0f);
  EXPECT_EQ(w.Info(kX, -3).GetCellType(), Types::Dirt_Bg);
  EXPECT_EQ(w.Info(kX, -3).GetHealth(), 0.0f);
  EXPECT_EQ(w.mngr->listCellFalling, std::vector<Cell*>{w.At(kX, -2)});
  EXPECT_FALSE(w.At(kX, -3)->bStoneFalling);

  w.Step(0.25f, 9);
  EXPECT_EQ(w.Info(kX, -2).GetCellType(), Types::Stone_0);
  w.Step(0.25f);
  EXPECT_EQ(w.Info(kX, -2).GetCellType(), Types::Dirt_Bg);
  EXPECT_EQ(w.Info(kX, -3).GetCellType(), Types::Stone_0);
  EXPECT_EQ(w.Info(kX, -4).GetCellType(), Types::Stone_1);
  EXPECT_TRUE(w.mngr->listCellFalling.empty());
  EXPECT_TRUE(w.mngr->bStoneFalling) << "still set in the frame of the last drop";
  w.Step();
  EXPECT_FALSE(w.mngr->bStoneFalling);
  EXPECT_EQ(log.Count(kWarning), 1) << "drops warn nobody";
}

TEST_F(FallingStonesTest, AStoneOverABlockBorderIsFoundWhicheverBlockLoadsFirst) {
  // Row -9 is the bottom of the centre block, row -10 the top of the one below.
  w.Set(kX, -9, Types::Stone_0);
  w.Set(kX, -10, Types::Dirt_Bg);
  w.mngr->MoveTo(200, -300);
  w.mngr->MoveTo(0, -5);  // the centre block binds before the one below it
  EXPECT_EQ(w.mngr->listCellFalling, std::vector<Cell*>{w.At(kX, -9)});
}

TEST_F(FallingStonesTest, PausedTimeDoesNotCount) {
  Column(w, {Types::Dirt_0, Types::Stone_0, Types::Dirt_Bg, Types::Dirt_0});
  w.mngr->CheckCellForFalling(w.At(kX, -3), false);
  w.Step(0.25f, 5);
  w.game->bPaused = true;
  w.Step(0.25f, 100);
  EXPECT_EQ(w.Info(kX, -2).GetCellType(), Types::Stone_0);
  EXPECT_TRUE(w.mngr->bStoneFalling);
  EXPECT_FLOAT_EQ(w.At(kX, -2)->fStoneFallingRemTime, 1.25f);
  w.game->bPaused = false;
  w.Step(0.25f, 4);
  EXPECT_EQ(w.Info(kX, -2).GetCellType(), Types::Stone_0);
  w.Step(0.25f);
  EXPECT_EQ(w.Info(kX, -3).GetCellType(), Types::Stone_0);
}

TEST_F(FallingStonesTest, WhatLiesBelowDecidesWhetherAStoneFalls) {
  struct Case {
    Subs below;
    bool falls;
  } cases[] = {{Subs::GoldChest, false},    {Subs::SilverChest, false}, {Subs::TubeTB, false},
               {Subs::TubeLR, false},       {Subs::GoldKey, true},      {Subs::CoinBag, true},
               {Subs::TeleportStone, true}, {Subs::None, true}};
  for (const Case& c : cases) {
    Column(w, {Types::Dirt_0, Types::Stone_0, Types::Dirt_Bg, Types::Dirt_0});
    w.Set(kX, -3, Types::Dirt_Bg, c.below);
    w.mngr->CheckCellForFalling(w.At(kX, -3), false);
    EXPECT_EQ(w.mngr->listCellFalling.size(), c.falls ? 1u : 0u) << static_cast<int>(c.below);
    w.Step(0.25f, 10);
    EXPECT_EQ(w.Info(kX, -3).GetCellType(), c.falls ? Types::Stone_0 : Types::Dirt_Bg);
    EXPECT_EQ(w.Info(kX, -3).GetCellSubType(), c.falls ? Subs::None : c.below)
        << "the stone's data overwrites";
    w.Step();
  }
}

TEST_F(FallingStonesTest, ATubeLaidUnderAWaitingStoneHoldsIt) {
  Column(w, {Types::Dirt_0, Types::Stone_0, Types::Dirt_Bg, Types::Dirt_0});
  w.mngr->CheckCellForFalling(w.At(kX, -3), false);
  w.Step(0.25f, 4);
  w.Info(kX, -3).SetCellSubType(Subs::TubeLR, true);
  w.Step(0.25f, 10);
  EXPECT_EQ(w.Info(kX, -2).GetCellType(), Types::Stone_0);
  EXPECT_EQ(w.Info(kX, -3).GetCellSubType(), Subs::TubeLR);
  EXPECT_TRUE(w.mngr->listCellFalling.empty());
}

TEST_F(FallingStonesTest, AStoneOfTheSurfaceRowLeavesGrassBackground) {
  w.Set(kX, 0, Types::Stone_1);
  Column(w, {Types::Dirt_Bg, Types::Dirt_0});
  w.mngr->CheckCellForFalling(w.At(kX, -1), false);
  w.Step(0.25f, 10);
  EXPECT_EQ(w.Info(kX, 0).GetCellType(), Types::GrassBg);
  EXPECT_EQ(w.Info(kX, -1).GetCellType(), Types::Stone_1);
}

// A stone landing in another parcel must reach that parcel's file too.
TEST_F(FallingStonesTest, AStoneLandingInAnUnchangedParcelIsStored) {
  // Row -9 is the bottom of parcel (0,-5); row -10 the top of (0,-15).
  w.Set(kX, -8, Types::Dirt_0);
  w.Set(kX, -9, Types::Stone_0);
  w.Set(kX, -11, Types::Dirt_0);
  w.Set(kX, -10, Types::Dirt_Bg);
  w.mngr->MoveTo(200, -300);
  w.mngr->MoveTo(0, -5);  // both reloaded clean from their temporary files
  ASSERT_FALSE(w.mngr->parcelB->bTempFileDirty);
  w.mngr->CheckCellForFalling(w.At(kX, -10), false);
  ASSERT_EQ(w.mngr->listCellFalling.size(), 1u);
  w.Step(0.25f, 10);
  EXPECT_EQ(w.Info(kX, -10).GetCellType(), Types::Stone_0);
  EXPECT_TRUE(w.mngr->parcelB->bTempFileDirty);
  w.mngr->MoveTo(200, -300);
  w.mngr->MoveTo(0, -5);
  EXPECT_EQ(w.Info(kX, -10).GetCellType(), Types::Stone_0);
  EXPECT_EQ(w.Info(kX, -9).GetCellType(), Types::Dirt_Bg);
}

TEST_F(FallingStonesTest, AStoneWhoseParcelLeavesIsDroppedAndListedAgainOnReload) {
  Column(w, {Types::Dirt_0, Types::Stone_0, Types::Dirt_Bg, Types::Dirt_0});
  w.mngr->CheckCellForFalling(w.At(kX, -3), false);
  w.Step(0.25f, 4);
  LogCapture log;
  // The same cell objects are bound to far blocks: the entry is stale.
  w.Target(200, -300);
  w.mngr->MoveTo(200, -300);
  w.Step();
  EXPECT_TRUE(w.mngr->listCellFalling.empty());
  // Loading lists the loose stone again, without a warning.
  w.mngr->MoveTo(0, -5);
  EXPECT_EQ(w.mngr->listCellFalling, std::vector<Cell*>{w.At(kX, -2)});
  EXPECT_EQ(log.Count(kWarning), 0);
}

// A jump that binds the same cell object to the same block again (a pool of
// six hands out its members in the same order) must not leave the stone
// hanging behind the entry of the earlier binding.
TEST(FallingStoneRebindTest, AStoneRelistedByTheSameCellObjectStillFalls) {
  TestDir dir;
  World w(dir.path, 1, 6);
  w.Prepared().Start();
  Column(w, {Types::Dirt_0, Types::Stone_0, Types::Dirt_Bg, Types::Dirt_0});
  w.mngr->CheckCellForFalling(w.At(kX, -3), false);
  Cell* stone = w.At(kX, -2);
  w.mngr->MoveTo(0, -5);
  ASSERT_EQ(w.At(kX, -2), stone) << "the fixture needs the same object back";
  w.Step(0.25f, 10);
  EXPECT_EQ(w.Info(kX, -3).GetCellType(), Types::Stone_0);
  EXPECT_EQ(w.Info(kX, -2).GetCellType(), Types::Dirt_Bg);
}

TEST_F(FallingStonesTest, RemovingTheLastListedStoneClearsTheFlag) {
  Column(w, {Types::Dirt_0, Types::Stone_0, Types::Dirt_Bg, Types::Dirt_0});
  w.mngr->CheckCellForFalling(w.At(kX, -3), false);
  w.Step(0.25f, 4);  // 1.5 s left
  ASSERT_TRUE(w.mngr->bStoneFalling);
  w.mngr->RemoveCellFromFalling(w.At(kX, -2));
  EXPECT_FALSE(w.mngr->bStoneFalling);
  // Listed again, it goes on from the time it had left.
  w.mngr->CheckCellForFalling(w.At(kX, -2), false);
  w.Step(0.25f, 5);
  EXPECT_EQ(w.Info(kX, -2).GetCellType(), Types::Stone_0);
  w.Step(0.25f);
  EXPECT_EQ(w.Info(kX, -3).GetCellType(), Types::Stone_0);
}

TEST_F(FallingStonesTest, RevealingOpensTheEightyCellsAround) {
  const int cx = 0, cy = -12;
  for (int x = cx - 6; x <= cx + 6; ++x) {
    for (int y = cy - 6; y <= cy + 6; ++y) w.Info(x, y).SetRevealed(false, false);
  }
  w.mngr->CheckCellAfterReveal(w.At(cx, cy));
  int revealed = 0;
  for (int x = cx - 6; x <= cx + 6; ++x) {
    for (int y = cy - 6; y <= cy + 6; ++y) {
      const bool inSquare = std::abs(x - cx) <= 4 && std::abs(y - cy) <= 4 && !(x == cx && y == cy);
      EXPECT_EQ(w.Info(x, y).IsRevealed(), inSquare) << x << "," << y;
      revealed += w.Info(x, y).IsRevealed() ? 1 : 0;
    }
  }
  EXPECT_EQ(revealed, 80);
  EXPECT_TRUE(w.At(cx + 4, cy + 4)->goBg->ActiveSelf());
}

TEST(FallingStoneCrushTest, TheLandingCellIncludesItsEdges) {
  struct Case {
    float rx, ry;
    bool hit;
  } cases[] = {{3, -4, true},      {3.5f, -4, true}, {2.5f, -4.5f, true}, {3.51f, -4, false},
               {3, -3.49f, false}, {3, -4.5f, true}, {2.49f, -4, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParcelMngr::IsInCell(3, -4, c.rx, c.ry), c.hit) << c.rx << "," << c.ry;
  }
}

}  // namespace
}  // namespace underdig
