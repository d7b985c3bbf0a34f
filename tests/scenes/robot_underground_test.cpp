#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "game/game_mngr.h"
#include "platform/engine/scene_object.h"
#include "platform/headless/headless_host.h"
#include "play_fixture.h"
#include "robot/roby.h"
#include "ui/input_mngr.h"
#include "ui/menu_mngr.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/parcel_mngr.h"
#include "world/us.h"

namespace underdig {
namespace {

using States = Roby::RobyStates;
using Types = CellInfo::CellTypes;
using Items = CellInfo::CellSubTypes;
using Move = InputMngr::MoveTypes;

// Draws answered from a script (then the lower bound), so the yields are known.
struct ScriptedRandom : Random {
  std::deque<int> ints;
  int Range(int a, int b) override {
    if (ints.empty()) return a;
    const int v = ints.front();
    ints.pop_front();
    return v;
  }
  float Range(float a, float) override { return a; }
};

class RobotUndergroundTest : public PlayTest {
 protected:
  RobotUndergroundTest() { Services::random = &draws; }
  ScriptedRandom draws;
};

TEST_F(RobotUndergroundTest, DrillingDownOpensTheGrassAndDrivesIntoIt) {
  roby().gameObject->localPosition.x = 0.3f;  // drilling starts from the centre of its own column
  Put(0, 0, Types::Grass, Items::None, 30);
  host.SetAxes(0, -1);
  host.Step();
  EXPECT_EQ(roby().robyState, States::DigBottom);
  EXPECT_EQ(Pos().x, 0.0f);
  EXPECT_EQ(host.Text("txShortInformation"), "Don't forget to save game frequently");
  host.SetAxes(0, 0);
  host.StepSeconds(0.25f);  // 30 health at 150 a second, then half a cell down
  EXPECT_EQ(roby().robyState, States::MineDriveBottom);
  EXPECT_EQ(CellAt(0, 0)->cellInfo->GetCellType(), Types::GrassBg);
  host.StepSeconds(1.0f);
  EXPECT_EQ(roby().robyState, States::Ready);
  EXPECT_EQ(Pos().y, 0.0f);
  EXPECT_EQ(host.Text("txCurPos"), "0,0");
  EXPECT_LT(us().fFuelRem, 100.0f);
  EXPECT_TRUE(CellAt(4, -4)->cellInfo->IsRevealed());  // the ground around is seen
}

TEST_F(RobotUndergroundTest, ACellAtExactlyZeroHealthTakesOneMoreFrame) {
  RestAt(10, -10);
  Put(11, -10, Types::Dirt_0, Items::None, 150.0f / 64);
  host.PointerMove({640, 400});
  host.SetAxes(1, 0);
  host.Step(1.0f / 64);  // starts drilling
  EXPECT_EQ(roby().robyState, States::DigRight);
  host.Step(1.0f / 64);  // health 0: still solid
  EXPECT_EQ(roby().robyState, States::DigRight);
  host.Step(1.0f / 64);
  EXPECT_EQ(roby().robyState, States::MineDriveRight);
}

TEST_F(RobotUndergroundTest, WhatADrilledCellYields) {
  struct Case {
    const char* name;
    Types type;
    Items item;
    int freeSlots;
    int bestSale;
    std::deque<int> draws;
    std::string text;
  } cases[] = {
      {"mineral", Types::Mithrill, Items::None, 2, 0, {}, "Mithrill"},
      {"last slot", Types::Coal, Items::None, 1, 0, {}, "Cargo is full. Go to the Store."},
      {"full", Types::Coal, Items::None, 0, 0, {}, "Cargo is full. Go to the Store."},
      {"bag", Types::Dirt_0, Items::CoinBag, 5, 0, {}, "10 coins"},
      {"rich bag", Types::Dirt_0, Items::CoinBag, 5, 1000, {150}, "150 coins"},
      {"bag in ore", Types::Coal, Items::CoinBag, 5, 0, {}, "Coal,10coins"},
      {"stone in ore", Types::Coal, Items::TeleportStone, 5, 0, {}, "Coal,Teleport Stone"},
      {"gold stone", Types::Dirt_0, Items::TeleportStoneGold, 5, 0, {}, "Teleport Stone 3x"},
      {"key", Types::Dirt_0, Items::GoldKey, 5, 0, {}, "Gold Key"},
      {"chest, no key", Types::Dirt_0, Items::SilverChest, 5, 0, {}, "You Need A Silver Key"},
      {"plain dirt", Types::Dirt_0, Items::None, 5, 0, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    roby().cargo->ClearCargo();
    roby().cargo->iContentCount = roby().cargo->GetContentCapacity() - c.freeSlots;
    us().iBestSale = c.bestSale;
    draws.ints = c.draws;
    const int coins = us().iCoinCount, stones = us().iTeleportStoneCount, held = roby().cargo->iContentCount;
    Put(-10, -12, c.type, c.item);
    EXPECT_EQ(roby().AfterDig(CellAt(-10, -12), false, true), c.text);
    EXPECT_EQ(CellAt(-10, -12)->cellInfo->GetCellType(), Types::Dirt_Bg);
    const bool mineral = c.type == Types::Mithrill || c.type == Types::Coal;
    EXPECT_EQ(roby().cargo->iContentCount, held + (mineral && c.freeSlots > 0 ? 1 : 0));
    if (c.item == Items::CoinBag) {
      EXPECT_EQ(us().iCoinCount, coins + (c.bestSale ? 150 : 10));
    }
    const int stonesFound = c.item == Items::TeleportStone ? 1 : c.item == Items::TeleportStoneGold ? 3 : 0;
    EXPECT_EQ(us().iTeleportStoneCount, stones + stonesFound);
    const bool kept = c.item == Items::SilverChest;
    EXPECT_EQ(CellAt(-10, -12)->cellInfo->GetCellSubType(), kept ? c.item : Items::None);
  }
}

TEST_F(RobotUndergroundTest, ChestsOpenWithTheirKey) {
  us().iBestSale = 1000;
  us().iSilverKeyCount = 1;
  us().iGoldKeyCount = 1;
  us().AddBomb(2);  // at capacity
  Put(-9, -12, Types::Dirt_Bg, Items::SilverChest);
  draws.ints = {300, 10, 2, 20, 4};  // coins, stone roll, stones, bomb roll, bombs
  EXPECT_EQ(roby().CheckCellForTreasure(CellAt(-9, -12), true), "300 coins,Teleport Stone 2X,Bomb 4X");
  EXPECT_EQ(us().iSilverKeyCount, 0);
  EXPECT_EQ(us().GetBombCount(), 2);  // the capacity holds
  EXPECT_EQ(CellAt(-9, -12)->cellInfo->GetCellSubType(), Items::None);
  Put(-8, -12, Types::Dirt_Bg, Items::GoldChest);
  draws.ints = {700, 75, 99};  // both rolls fail
  EXPECT_EQ(roby().CheckCellForTreasure(CellAt(-8, -12), true), "700 coins");
  EXPECT_EQ(roby().CheckCellForTreasure(CellAt(-8, -12), true), "");
  Put(-7, -12, Types::Dirt_Bg, Items::GoldChest);
  EXPECT_EQ(roby().CheckCellForTreasure(CellAt(-7, -12), true), "You Need A Gold Key");
}

TEST_F(RobotUndergroundTest, DrivingHoldsUnderHalfACellAFrameAndStopsOnACentre) {
  RestAt(8, -15);
  Put(7, -15, Types::Dirt_Bg);
  Put(6, -15, Types::Dirt_Bg);
  host.PointerMove({640, 400});
  host.SetAxes(-1, 0);
  host.Step(0.3f);  // sets off
  EXPECT_EQ(roby().robyState, States::MineDriveLeft);
  EXPECT_EQ(Pos().x, 8.0f);
  host.Step(0.3f);  // 0.6 units asked, 0.49 given
  EXPECT_NEAR(Pos().x, 8 - 0.49f, 1e-5f);
  EXPECT_EQ(Pos().y, -15.0f);
  host.SetAxes(0, 0);
  host.StepSeconds(1.0f);
  EXPECT_EQ(roby().robyState, States::Ready);
  EXPECT_EQ(Pos().x, 7.0f);
  EXPECT_EQ(host.Text("txCurPos"), "7,-15");
}

TEST_F(RobotUndergroundTest, UpFromRowZeroReturnsToTheSurface) {
  RestAt(5, 0);
  host.PointerMove({640, 400});
  host.SetAxes(0, 1);
  host.StepSeconds(1.0f);
  host.SetAxes(0, 0);
  EXPECT_EQ(roby().robyState, States::Ground);
  EXPECT_EQ(Pos().y, 0.825f);
  EXPECT_EQ(Pos().x, 5.0f);
}

// The sample tube runs down column 2 from row 0 to row -5; its foot is open.
TEST_F(RobotUndergroundTest, ATubeRideIsFastFreeAndEndsBeyondTheLastPiece) {
  roby().gameObject->localPosition.x = 2;
  host.PointerMove({640, 400});
  host.SetAxes(0, -1);
  host.Step();
  host.SetAxes(0, 0);
  EXPECT_EQ(roby().robyState, States::MineDriveBottom);
  EXPECT_EQ(roby().moveTypeTube, Move::Bottom);
  EXPECT_EQ(host.Text("txShortInformation"), Roby::kFreeTransport);
  const float fuel = us().fFuelRem;
  host.StepFrames(20);  // 29.4 units a second: seven cells in well under 20 frames
  EXPECT_EQ(roby().robyState, States::Ready);
  EXPECT_EQ(roby().moveTypeTube, Move::None);
  EXPECT_EQ(Pos().y, -6.0f);
  EXPECT_EQ(us().fFuelRem, fuel);
  // A vertical piece cannot be entered from its side.
  RestAt(3, -3);
  host.SetAxes(-1, 0);
  host.Step();
  host.SetAxes(0, 0);
  EXPECT_EQ(roby().robyState, States::Ready);
}

TEST_F(RobotUndergroundTest, TubeExitsFollowThePieceShape) {
  struct Case {
    Move in;
    Items piece;
    Move out;
  } cases[] = {{Move::Left, Items::TubeLR, Move::Left},     {Move::Left, Items::TubeTR, Move::Up},
               {Move::Left, Items::TubeRB, Move::Bottom},   {Move::Left, Items::TubeTB, Move::None},
               {Move::Right, Items::TubeBL, Move::Bottom},  {Move::Right, Items::TubeLT, Move::Up},
               {Move::Up, Items::TubeRB, Move::Right},      {Move::Up, Items::TubeBL, Move::Left},
               {Move::Bottom, Items::TubeTR, Move::Right},  {Move::Bottom, Items::TubeLT, Move::Left},
               {Move::Bottom, Items::TubeTB, Move::Bottom}, {Move::Up, Items::GoldKey, Move::None},
               {Move::None, Items::TubeLR, Move::None}};
  for (const Case& c : cases) EXPECT_EQ(Roby::GetMoveTypeForTubeDrive(c.in, c.piece), c.out);
}

TEST_F(RobotUndergroundTest, RunningDryRescuesTheRobotWithoutItsCargo) {
  RestAt(-12, -18);
  Put(-11, -18, Types::Dirt_0, Items::None, 1000);
  roby().cargo->AddMineral(Types::Gold);
  us().fFuelRem = 0.05f;
  const int coins = us().iCoinCount;
  host.PointerMove({640, 400});
  host.SetAxes(1, 0);
  host.StepSeconds(0.1f);
  host.SetAxes(0, 0);
  EXPECT_TRUE(roby().bRescueAfterUpdate);
  EXPECT_TRUE(GameMngr::ins->bPaused);
  EXPECT_EQ(host.Text("txMenuInfText"), Roby::kOutOfFuel);
  EXPECT_EQ(us().fFuelRem, 0.0f);
  host.StepSeconds(1.05f);
  EXPECT_FALSE(roby().bRescueAfterUpdate);
  EXPECT_EQ(roby().robyState, States::Ground);
  EXPECT_EQ(Pos().x, 0.0f);
  EXPECT_EQ(Pos().y, 0.825f);
  EXPECT_EQ(roby().cargo->iContentCount, 0);
  EXPECT_EQ(us().iCoinCount, coins);
  EXPECT_EQ(InputMngr::ins->moveType, Move::None);
  // The health drilled away is still missing when the world comes back.
  EXPECT_LT(CellAt(-11, -18)->cellInfo->GetHealth(), 1000.0f);
}

// The rescue takes the robot home with its message still up: keys held
// meanwhile do not drive it off under the dialog; once OK is pressed they do.
TEST_F(RobotUndergroundTest, KeysHeldUnderTheRescueMessageDoNotDriveTheRobot) {
  struct Case {
    const char* what;
    std::function<void()> setOff;
  } cases[] = {
      {"running dry",
       [&] {
         Put(-11, -18, Types::Dirt_0, Items::None, 1000);
         us().fFuelRem = 0.05f;
         host.SetAxes(1, 0);
         host.StepSeconds(0.1f);
       }},
      {"crushed", [&] { roby().StoneLanded(*CellAt(-12, -18)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    us().fFuelRem = us().GetFuelCapacity();
    RestAt(-12, -18);
    host.PointerMove({640, 400});
    c.setOff();
    ASSERT_TRUE(roby().bRescueAfterUpdate);
    host.SetAxes(1, 0);
    host.StepSeconds(3.0f);
    EXPECT_FALSE(Paused());  // the rescue's own doing, as before
    ASSERT_TRUE(MenuMngr::ins->IsInformationOpen());
    EXPECT_EQ(Pos().x, 0.0f);
    EXPECT_EQ(roby().robyState, States::Ground);
    ASSERT_TRUE(host.ClickButton("btnShowInfOk"));
    host.PointerMove({640, 400});
    host.StepSeconds(1.0f);
    EXPECT_GT(Pos().x, 0.5f);
    host.SetAxes(0, 0);
    host.StepSeconds(0.5f);
  }
}

// A ride from (20, -30) through two pieces to the right: the robot's cell is open.
class RescueFromARideTest : public RobotUndergroundTest {
 protected:
  void LayRide(Types end) {
    RestAt(20, -30);
    Put(21, -30, Types::Dirt_Bg, Items::TubeLR);
    Put(22, -30, Types::Dirt_Bg, Items::TubeLR);
    Put(23, -30, end, Items::None, 1000);
    host.PointerMove({640, 400});
    host.SetAxes(1, 0);
    host.Step();
    host.SetAxes(0, 0);
    ASSERT_EQ(roby().moveTypeTube, Move::Right);
  }
  // The robot is back on the surface, and its next drive is a plain one.
  void ExpectRescuedOutOfTheRide() {
    host.StepSeconds(1.1f);
    ASSERT_EQ(roby().robyState, States::Ground);
    EXPECT_EQ(roby().moveTypeTube, Move::None);
    ASSERT_TRUE(host.ClickButton("btnShowInfOk"));
    host.StepSeconds(0.5f);
    host.PointerMove({640, 400});
    us().fFuelRem = 50;
    Put(0, 0, Types::Dirt_Bg);
    host.Step();
    host.SetAxes(0, -1);
    host.StepFrames(3);
    host.SetAxes(0, 0);
    ASSERT_EQ(roby().robyState, States::MineDriveBottom);
    EXPECT_EQ(roby().GetMineDriveSpeed(), roby().fGroundMoveSpeed);
    EXPECT_LT(us().fFuelRem, 50.0f);
  }
};

TEST_F(RescueFromARideTest, RunningDryDrillingAtTheEndOfARide) {
  LayRide(Types::Dirt_0);
  us().fFuelRem = 0.05f;
  for (int i = 0; i < 60 && !roby().bRescueAfterUpdate; ++i) host.Step();
  ASSERT_TRUE(roby().bRescueAfterUpdate);
  ASSERT_EQ(roby().robyState, States::DigRight);
  ASSERT_EQ(roby().moveTypeTube, Move::Right);  // drilling on from the ride
  ExpectRescuedOutOfTheRide();
}

TEST_F(RescueFromARideTest, CrushedInTheLastCellOfARide) {
  LayRide(Types::Dirt_Bg);
  Put(23, -29, Types::Stone_0);
  for (int i = 0; i < 20 && roby().cellTarget != CellAt(23, -30); ++i) host.Step();
  ASSERT_EQ(roby().cellTarget, CellAt(23, -30));
  ASSERT_EQ(roby().moveTypeTube, Move::Right);
  // The stone comes down as the robot drives into the cell below it.
  ParcelMngr::ins->CheckCellForFalling(CellAt(23, -29), false);
  CellAt(23, -29)->bStoneFalling = true;
  CellAt(23, -29)->fStoneFallingRemTime = 0.001f;
  host.Step();
  ASSERT_TRUE(roby().bRescueAfterUpdate);
  ASSERT_EQ(roby().moveTypeTube, Move::Right);
  ExpectRescuedOutOfTheRide();
}

TEST_F(RobotUndergroundTest, FuelOfExactlyAThousandthIsEnough) {
  us().fFuelRem = 0.001f;
  roby().CheckFuelRem();
  EXPECT_FALSE(roby().bRescueAfterUpdate);
  us().fFuelRem = 0.00099f;
  roby().CheckFuelRem();
  EXPECT_TRUE(roby().bRescueAfterUpdate);
  EXPECT_EQ(us().fFuelRem, 0.0f);
}

TEST_F(RobotUndergroundTest, AStoneLandingOnTheRobotCrushesIt) {
  RestAt(12, -17);
  Put(12, -16, Types::Stone_0);
  roby().gameObject->localPosition.x = 12.5f;  // half a cell off still counts
  ParcelMngr::ins->CheckCellForFalling(CellAt(12, -16), true);
  host.StepSeconds(2.6f);
  EXPECT_TRUE(roby().bRescueAfterUpdate);
  EXPECT_EQ(host.Text("txMenuInfText"), ParcelMngr::kCrushedInformation);
  host.StepSeconds(1.1f);
  EXPECT_EQ(roby().robyState, States::Ground);
}

// Found by the bot: the stone landed while the robot was still more than half
// a cell short of the cell it drove into, and the robot drove on into rock.
class StoneOnTheWayTest : public RobotUndergroundTest,
                          public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(StoneOnTheWayTest, AStoneLandingInTheCellTheRobotDrivesIntoCrushesIt) {
  const auto [dx, dy] = GetParam();
  const int tx = 12 + dx, ty = -17 + dy;
  RestAt(12, -17);
  Put(tx, ty, Types::Dirt_Bg);
  Put(tx, ty + 1, Types::Stone_0);
  host.PointerMove({640, 400});
  ParcelMngr::ins->CheckCellForFalling(CellAt(tx, ty + 1), false);
  // Set off so that the stone drops while the robot is a third of the way.
  host.StepSeconds(2.5f - 0.2f);
  host.SetAxes(static_cast<float>(dx), static_cast<float>(dy));
  host.StepSeconds(0.3f);
  host.SetAxes(0, 0);
  ASSERT_EQ(CellAt(tx, ty)->cellInfo->GetCellType(), Types::Stone_0);
  EXPECT_TRUE(roby().bRescueAfterUpdate);
  EXPECT_EQ(host.Text("txMenuInfText"), ParcelMngr::kCrushedInformation);
  host.StepSeconds(1.5f);
  EXPECT_EQ(roby().robyState, States::Ground);
}

INSTANTIATE_TEST_SUITE_P(SidewaysAndUp, StoneOnTheWayTest,
                         ::testing::Values(std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}));

// Found by the bot too: the stone landed in the frame after the robot had set
// off, still wholly in its own cell. Not under the stone, it is not crushed;
// but the rock now fills the cell ahead, so the drive ends where it began.
TEST_P(StoneOnTheWayTest, AStoneLandingAheadOfARobotThatHasNotLeftItsCellStopsIt) {
  const auto [dx, dy] = GetParam();
  const int tx = 12 + dx, ty = -17 + dy;
  RestAt(12, -17);
  Put(tx, ty, Types::Dirt_Bg);
  Put(tx, ty + 1, Types::Stone_0);
  host.PointerMove({640, 400});
  host.SetAxes(static_cast<float>(dx), static_cast<float>(dy));
  host.Step();
  host.SetAxes(0, 0);
  ASSERT_EQ(roby().cellTarget, CellAt(tx, ty));
  ASSERT_EQ(Pos().x, 12.0f);
  ASSERT_EQ(Pos().y, -17.0f);
  ParcelMngr::ins->CheckCellForFalling(CellAt(tx, ty + 1), false);
  CellAt(tx, ty + 1)->bStoneFalling = true;
  CellAt(tx, ty + 1)->fStoneFallingRemTime = 0.001f;
  host.Step();
  ASSERT_EQ(CellAt(tx, ty)->cellInfo->GetCellType(), Types::Stone_0);
  EXPECT_FALSE(roby().bRescueAfterUpdate);
  host.StepSeconds(1.0f);
  EXPECT_EQ(roby().robyState, States::Ready);
  EXPECT_EQ(Pos().x, 12.0f);
  EXPECT_EQ(Pos().y, -17.0f);
  EXPECT_EQ(host.Text("txCurPos"), "12,-17");
}

TEST_F(RobotUndergroundTest, TheHoldIsSavedWithTheWorldAndKeepsItsCapacity) {
  us().iCargoLevel = 3;
  for (int i = 0; i < 13; ++i) EXPECT_TRUE(roby().cargo->AddMineral(Types::Copper));
  EXPECT_FALSE(roby().cargo->AddMineral(Types::Ruby));
  EXPECT_TRUE(us().listMineralLock[static_cast<size_t>(Types::Ruby)]);  // refused, not marked known
  EXPECT_FALSE(us().listMineralLock[static_cast<size_t>(Types::Copper)]);
  ASSERT_TRUE(ParcelMngr::ins->SaveGame());
  settings.Commit();
  EXPECT_EQ(settings.GetInt("bag_4_iContentCount", -1), 13);
  EXPECT_EQ(settings.GetInt("bag_4_1", -1), 13);  // copper is mineral 1
  roby().cargo->ClearCargo();
  Cargo reloaded;
  EXPECT_EQ(reloaded.iContentCount, 13);
  EXPECT_EQ(reloaded.listMinerals[1], 13);
}

}  // namespace
}  // namespace underdig
