#include "world/achievements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_mngr.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui_button.h"
#include "play_fixture.h"
#include "robot/roby.h"
#include "ui/achievement_mngr.h"
#include "ui/input_mngr.h"
#include "ui/map_mngr.h"
#include "ui/menu_mngr.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/parcel_mngr.h"
#include "world/us.h"

namespace underdig {
namespace {

// Every achievement earned through play on the headless host, each by what
// the player does for it; what a test sets up beforehand is only where the
// player stands, what lies around and what was done before (the figures a
// long game would have reached).
class AchievementsTest : public PlayTest {
 protected:
  bool Earned(int i) { return us().records.Earned(i); }
  // The achievements earned, by index, as a string of 0 and 1.
  std::string EarnedBits() {
    std::string s;
    for (int i = 0; i < Achievements::kCount; ++i) s += Earned(i) ? '1' : '0';
    return s;
  }
  static std::string Bits(std::initializer_list<int> on) {
    std::string s(Achievements::kCount, '0');
    for (int i : on) s[static_cast<size_t>(i)] = '1';
    return s;
  }
  // Holds down from rest in (x, y) until the robot has opened the cell below and driven in.
  void DigDown(int x, int y, Types below, Items item = Items::None) {
    RestAt(x, y);
    Put(x, y - 1, below, item, 10);
    host.SetAxes(0, -1);
    host.StepSeconds(0.6f);
    host.SetAxes(0, 0);
    host.StepSeconds(0.2f);
  }
  void Open(float x) {
    roby().gameObject->localPosition = {x, roby().fGroundY, 0};
    roby().ChangeRobyState(States::Ground);
    host.Step();
    ASSERT_TRUE(host.ClickButton("btnAction"));
    host.StepSeconds(0.5f);
  }
  void Click(const char* name) {
    ASSERT_TRUE(host.ClickButton(name)) << name;
    host.StepSeconds(0.5f);
  }
  void OkIfShown() {
    if (host.IsShown("btnShowInfOk")) Click("btnShowInfOk");
  }
};

TEST_F(AchievementsTest, TheFirstMineralOfEachTierEarnsItsBadge) {
  struct Case {
    Types mineral;
    int tier;
  } cases[] = {
      {Types::Coal, 0}, {Types::Copper, 0}, {Types::Gold, 1}, {Types::Ruby, 2}, {Types::Spectralite, 3}};
  std::vector<int> earned;
  int x = 0;
  for (const Case& c : cases) {
    DigDown(x, -5, c.mineral);
    EXPECT_EQ(us().records.listMineralsDug[static_cast<size_t>(c.mineral)], 1)
        << CellInfo::ToString(c.mineral);
    earned.push_back(c.tier);
    std::string want(Achievements::kCount, '0');
    for (int t : earned) want[static_cast<size_t>(t)] = '1';
    EXPECT_EQ(EarnedBits(), want) << CellInfo::ToString(c.mineral);
    x += 3;
  }
}

TEST_F(AchievementsTest, ReachingRowsEarnsTheDepthBadges) {
  struct Case {
    int row, badge;
  } cases[] = {{-100, 4}, {-250, 5}, {-500, 6}, {-1000, 7}};
  for (const Case& c : cases) {
    // One row short, the badge is not earned; driving down into the row earns it.
    DigDown(0, c.row + 2, Types::Dirt_Bg);
    EXPECT_FALSE(Earned(c.badge)) << c.row;
    EXPECT_EQ(us().records.iDeepestRow, -(c.row + 1));
    DigDown(0, c.row + 1, Types::Dirt_0);
    EXPECT_EQ(roby().iCurY, c.row);
    EXPECT_EQ(us().records.iDeepestRow, -c.row);
    EXPECT_TRUE(Earned(c.badge)) << c.row;
  }
  // Back on the surface the deepest row stays.
  roby().RescueRoby();
  host.Step();
  EXPECT_EQ(us().records.iDeepestRow, 1000);
}

TEST_F(AchievementsTest, SellingAFullHoldEarnsFullHoldAndCoinsEarnTheirBadges) {
  for (int i = 0; i < roby().cargo->GetContentCapacity() - 1; ++i) roby().cargo->AddMineral(Types::Gold);
  Open(-4);
  Click("btnCargoSell");  // nine of ten: no full hold
  EXPECT_FALSE(Earned(8));
  EXPECT_EQ(us().records.iCoinsEarned, 900);
  EXPECT_FALSE(Earned(14));
  Click("btnCargoClose");
  for (int i = 0; i < roby().cargo->GetContentCapacity(); ++i) roby().cargo->AddMineral(Types::Gold);
  Open(-4);
  Click("btnCargoSell");
  EXPECT_TRUE(Earned(8));
  EXPECT_EQ(us().records.iFullHoldSales, 1);
  EXPECT_EQ(us().records.iCoinsEarned, 1900);
  EXPECT_EQ(EarnedBits(), Bits({8, 14}));
  Click("btnCargoClose");
  // A long game later: the next sales pass ten and a hundred thousand.
  us().records.iCoinsEarned = 9'500;
  for (int i = 0; i < 5; ++i) roby().cargo->AddMineral(Types::Gold);
  Open(-4);
  Click("btnCargoSell");
  EXPECT_TRUE(Earned(15));
  EXPECT_FALSE(Earned(16));
  Click("btnCargoClose");
  us().records.iCoinsEarned = 99'999;
  roby().cargo->AddMineral(Types::Coal);
  Open(-4);
  Click("btnCargoSell");
  EXPECT_TRUE(Earned(16));
}

TEST_F(AchievementsTest, EveryUpgradeAtLevelFiveEarnsFullyTuned) {
  us().iCoinCount = 100'000;
  Open(-4);
  Click("btnCargoNext");
  for (int level = 0; level < 5; ++level) {
    EXPECT_FALSE(Earned(9));
    for (const char* b : {"btnStoreCargo", "btnStoreDrill", "btnStoreFuel", "btnStoreBombCapacity"}) Click(b);
  }
  EXPECT_EQ(us().iCargoLevel, 5);
  EXPECT_EQ(us().iBombCapacityLevel, 5);
  EXPECT_TRUE(Earned(9));
  EXPECT_EQ(us().records.iCoinsSpent, 100'000 - us().iCoinCount);
}

TEST_F(AchievementsTest, ALineOfTenTubesEarnsTubeLine) {
  RestAt(0, -20);
  host.Step();
  ASSERT_TRUE(host.ClickButton("btnMap"));
  us().iCoinCount = 1'000;
  // A shaft of eleven open cells from (20, -30) down, rock around it.
  for (int y = -30; y >= -40; --y) {
    Put(20, y, Types::Dirt_Bg);
    Put(19, y, Types::Dirt_1);
    Put(21, y, Types::Dirt_1);
  }
  Put(20, -29, Types::Dirt_1);
  Put(20, -41, Types::Dirt_1);
  InputMngr::ins->MapSetSelectedCell(CellAt(20, -30), 20, -30);
  MapMngr::ins->BtnSubTypeNextClick();  // the up-and-down piece
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(host.ClickButton("btnSubType"));
  EXPECT_EQ(us().records.iLongestTubeLine, 9);
  EXPECT_FALSE(Earned(10));
  ASSERT_TRUE(host.ClickButton("btnSubType"));
  EXPECT_EQ(us().records.iLongestTubeLine, 10);
  EXPECT_TRUE(Earned(10));
}

TEST_F(AchievementsTest, TheFirstTeleportEarnsFirstJump) {
  RestAt(3, -30);
  us().iTeleportStoneCount = 5;
  host.Step();
  ASSERT_TRUE(host.ClickButton("btnTeleport"));
  host.StepSeconds(0.5f);
  EXPECT_FALSE(Earned(11));
  ASSERT_TRUE(host.ClickButton("btnTeleportBasePoint0"));
  host.StepSeconds(0.5f);
  EXPECT_EQ(roby().robyState, States::Ground);
  EXPECT_EQ(us().records.iTeleports, 1);
  EXPECT_TRUE(Earned(11));
}

TEST_F(AchievementsTest, AChestOpenedWithItsKeyAndOneABombOpens) {
  // Without a key the chest stays shut.
  DigDown(0, -8, Types::Dirt_0, Items::GoldChest);
  EXPECT_FALSE(Earned(12));
  us().iGoldKeyCount = 1;
  DigDown(3, -8, Types::Dirt_0, Items::GoldChest);
  EXPECT_EQ(us().records.iChestsOpened, 1);
  EXPECT_EQ(EarnedBits(), Bits({12}));
  OkIfShown();
  // A bomb beside a silver chest, a key at hand.
  us().iSilverKeyCount = 1;
  us().AddBomb(1);
  RestAt(6, -8);
  Put(7, -8, Types::Dirt_0, Items::SilverChest);
  host.Step();
  ASSERT_TRUE(host.ClickButton("btnBomb"));
  host.StepSeconds(0.4f);
  EXPECT_EQ(us().records.iBombsSet, 1);
  EXPECT_EQ(us().records.iChestsOpened, 2);
  EXPECT_EQ(us().records.iChestsByBomb, 1);
  EXPECT_TRUE(Earned(13));
}

TEST_F(AchievementsTest, HalfAnHourWithoutARescueAndAnHourOfPlay) {
  host.StepSeconds(1799, 1.0f / 3);
  EXPECT_FALSE(Earned(18));
  host.StepSeconds(2, 1.0f / 3);
  EXPECT_TRUE(Earned(18));
  EXPECT_FALSE(Earned(17));
  // The pause menu stops the clock.
  ASSERT_TRUE(host.ClickButton("btnPause"));
  host.StepSeconds(1800, 1.0f / 3);
  EXPECT_FALSE(Earned(17));
  ASSERT_TRUE(host.ClickButton("btnPauseMenuResume"));
  host.StepSeconds(1800, 1.0f / 3);
  EXPECT_TRUE(Earned(17));
  // A rescue starts the half hour again; the badge earned stays.
  RestAt(0, -5);
  us().fFuelRem = 0.0005f;
  host.SetAxes(1, 0);
  host.StepSeconds(0.2f);
  host.SetAxes(0, 0);
  OkIfShown();
  host.StepSeconds(2);
  EXPECT_EQ(us().records.iRescuesDry, 1);
  EXPECT_LT(us().records.iSecondsSinceRescue, 5);
  EXPECT_TRUE(Earned(18));
}

TEST_F(AchievementsTest, TheToastWaitsForADialogAndShowsTheBadge) {
  // Earned during a menu: the toast waits until it closes.
  for (int i = 0; i < roby().cargo->GetContentCapacity(); ++i) roby().cargo->AddMineral(Types::Coal);
  Open(-4);
  Click("btnCargoSell");
  EXPECT_TRUE(Earned(8));
  EXPECT_FALSE(host.IsShown("goToast"));
  Click("btnCargoClose");
  host.Step();
  EXPECT_TRUE(host.IsShown("goToast"));
  EXPECT_EQ(host.Text("txToast"), std::string(AchievementMngr::kToastTitle) + " Full Hold");
  host.StepSeconds(AchievementMngr::kToastTime + 0.1f);
  EXPECT_FALSE(host.IsShown("goToast"));
  EXPECT_TRUE(AchievementMngr::ins->Waiting().empty());
}

}  // namespace
}  // namespace underdig
