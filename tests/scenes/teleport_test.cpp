/*
 * Plays the game scene to check teleporting: the price in stones, the menu underground and at the
 * base station, and what happens to the cell the robot lands in. Tests place the robot and cells,
 * press buttons by name or call the robot's handlers directly, then read back position, stones and
 * texts. Travelling from underground costs stones and remembers the place left, while a trip from
 * the station is free and leaves that memory alone. The last two tests ride tubes that lead back
 * to their starting cell.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/ui_button.h"
#include "play_fixture.h"
#include "ui/input_mngr.h"
#include "ui/map_mngr.h"
#include "ui/menu_mngr.h"

namespace underdig {
namespace {

using Move = InputMngr::MoveTypes;

class TeleportTest : public PlayTest {
 protected:
  MenuMngr& menus() { return *MenuMngr::ins; }
  // Favourite slot n appears in menu row n + 1, because row 0 holds the base or the last place.
  void SetFav(int slot, int x, int y) {
    us().listIsMapFav[static_cast<size_t>(slot)] = true;
    us().listMapFavX[static_cast<size_t>(slot)] = x;
    us().listMapFavY[static_cast<size_t>(slot)] = y;
  }
  // A missing or hidden object counts as not pressable. One that is shown must carry a UiButton,
  // as the component is used unchecked.
  bool Pressable(const std::string& name) {
    engine::SceneObject* o = host.Find(name);
    return o && o->ActiveInHierarchy() && o->GetComponent<engine::UiButton>()->interactable;
  }
  std::string Row(int i) { return host.Text("btnTeleportBasePoint" + std::to_string(i) + "Text"); }
  std::string Price(int i) { return host.Text("txTeleportPrice" + std::to_string(i)); }
};

// The priced rows fit one sum: add the distances along both axes, divide by 25, round down and add
// one. From 10,-24 to 0,1 that is 10 + 25 = 35 cells, so 1 + 1 = 2 stones. The edge lies between
// 24 cells for 1 stone and 25 for 2, and a trip of no cells costs nothing.
TEST_F(TeleportTest, StonesArePricedPerTwentyFiveCellsAlongEachAxis) {
  struct Case {
    int fromX, fromY, toX, toY;
    // Asks for the station's free trip, which is granted only from row 0 or above.
    bool base;
    int stones;
  } cases[] = {
      {0, 1, 30, -60, true, 0},   // from the surface base every trip is free
      {0, 0, 30, -60, true, 0},   // row 0 counts as the surface
      {0, -1, 30, -60, true, 4},  // the base form is no discount underground
      {5, -7, 5, -7, false, 0},   // a trip of no cells
      {0, -23, 0, 1, false, 1},  {0, -24, 0, 1, false, 2},  {0, 1, 30, -60, false, 4},
      {10, -24, 0, 1, false, 2}, {60, -30, 0, 1, false, 4}, {-24, 1, 0, 1, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fromX) + "," + std::to_string(c.fromY));
    EXPECT_EQ(US::GetTeleportReq(c.fromX, c.fromY, c.toX, c.toY, c.base), c.stones);
  }
}

TEST_F(TeleportTest, HomeFromUndergroundChargesRemembersAndLandsAtTheBase) {
  RestAt(10, -24);
  host.Step();
  us().iTeleportStoneCount = 5;
  // A favourite on the robot's own cell, to show a row whose price is 0.
  SetFav(0, 10, -24);
  ASSERT_TRUE(host.ClickButton("btnTeleport"));
  EXPECT_TRUE(Paused());
  EXPECT_EQ(roby().robyState, States::Ready);  // the menu leaves the state alone
  // Gives the menu time to slide in before its rows are read.
  host.StepSeconds(0.5f);
  EXPECT_EQ(Row(0), "BASE");
  EXPECT_EQ(Price(0), "2");
  EXPECT_TRUE(Pressable("btnTeleportBasePoint0"));
  EXPECT_EQ(Row(1), "10,-24");
  EXPECT_EQ(Price(1), "0");  // the robot's own cell
  EXPECT_EQ(Row(2), "?");
  // A favourite that was never set shows a question mark and cannot be chosen.
  EXPECT_FALSE(Pressable("btnTeleportBasePoint2"));

  ASSERT_TRUE(host.ClickButton("btnTeleportBasePoint0"));
  EXPECT_FALSE(Paused());
  EXPECT_EQ(roby().robyState, States::Ground);
  EXPECT_EQ(Pos().x, 0.0f);
  EXPECT_EQ(Pos().y, roby().fGroundY);
  // Five stones less the price of 2 shown in the menu.
  EXPECT_EQ(us().iTeleportStoneCount, 3);
  EXPECT_EQ(host.Text("txTeleportReq"), "3");
  // The cell that was left, not the one arrived at; the station offers it as LAST further down.
  EXPECT_EQ(us().fTeleportLastX, 10.0f);
  EXPECT_EQ(us().fTeleportLastY, -24.0f);
  host.StepSeconds(0.5f);
  EXPECT_FALSE(host.IsShown("maTeleportBase"));
  EXPECT_EQ(host.Text("btnActionText"), "Teleport Base");

  // At the station: the way back is free and the remembered place is kept.
  ASSERT_TRUE(host.ClickButton("btnAction"));
  EXPECT_TRUE(Paused());
  EXPECT_TRUE(menus().bTeleportBase);
  host.StepSeconds(0.5f);
  EXPECT_EQ(Row(0), "LAST");
  EXPECT_EQ(Price(0), "0");
  EXPECT_EQ(Price(1), "0");
  ASSERT_TRUE(host.ClickButton("btnTeleportBasePoint0"));
  EXPECT_EQ(roby().robyState, States::Ready);
  EXPECT_EQ(Pos().x, 10.0f);
  EXPECT_EQ(Pos().y, -24.0f);
  EXPECT_EQ(us().iTeleportStoneCount, 3);
  EXPECT_EQ(us().fTeleportLastY, -24.0f);
  // The remembered cell is still open when the robot comes back to it.
  EXPECT_EQ(CellAt(10, -24)->cellInfo->GetCellType(), Types::Dirt_Bg);
}

TEST_F(TeleportTest, TheStationBeforeAnyJump) {
  // With neither a last place nor a favourite there is nowhere to go, so a message comes up in
  // place of the menu.
  ASSERT_TRUE(host.ClickButton("btnAction"));  // the robot starts at the station
  EXPECT_EQ(host.Text("txMenuInfText"), "You haven't teleported yet");
  EXPECT_FALSE(Paused());
  roby().BtnShowInfOkClick();
  host.StepSeconds(0.5f);
  // One favourite is enough for the menu to open, even though row 0 still has no last place to
  // offer.
  SetFav(3, 7, -70);
  ASSERT_TRUE(host.ClickButton("btnAction"));
  EXPECT_TRUE(Paused());
  host.StepSeconds(0.5f);
  EXPECT_EQ(Row(0), "?");
  EXPECT_EQ(Price(0), "?");
  EXPECT_FALSE(Pressable("btnTeleportBasePoint0"));
  EXPECT_EQ(Row(4), "7,-70");
  EXPECT_EQ(Price(4), "0");
  EXPECT_TRUE(Pressable("btnTeleportBasePoint4"));  // with no stones at all
  ASSERT_TRUE(host.ClickButton("btnTeleportBasePoint4"));
  EXPECT_EQ(Pos().x, 7.0f);
  EXPECT_EQ(Pos().y, -70.0f);
  // Still the value from before any jump, so this trip from the station was not remembered.
  EXPECT_EQ(us().fTeleportLastY, 100.0f);  // only the travel form remembers
  EXPECT_EQ(us().iTeleportStoneCount, 0);
}

TEST_F(TeleportTest, TooFewStonesJumpsNowhereAndClosesTheMenu) {
  RestAt(60, -30);
  host.Step();
  us().iTeleportStoneCount = 3;
  roby().BtnTeleportToHomeClick();
  // 60 cells across and 31 up make 91, so 3 + 1 = 4 stones, one more than the robot has.
  EXPECT_EQ(Price(0), "4");
  EXPECT_FALSE(Pressable("btnTeleportBasePoint0"));
  // Calls the handler directly, past the disabled button, so the handler itself has to refuse. It
  // must charge nothing, remember nothing and still close the menu.
  roby().BtnTeleportBaseTeleportClick(0);
  EXPECT_EQ(Pos().x, 60.0f);
  EXPECT_EQ(us().iTeleportStoneCount, 3);
  EXPECT_EQ(us().fTeleportLastY, 100.0f);
  EXPECT_FALSE(Paused());
  host.StepSeconds(0.5f);
  EXPECT_FALSE(host.IsShown("maTeleportBase"));
}

TEST_F(TeleportTest, AJumpIntoRockOpensTheCellAndATubeStays) {
  RestAt(0, -10);
  host.Step();
  us().iTeleportStoneCount = 10;
  SetFav(0, 3, -40);
  SetFav(1, -5, -12);
  // The target is solid silver with a key inside, so landing has to clear the cell and collect
  // both.
  Put(3, -40, Types::Silver, Items::GoldKey);
  roby().BtnTeleportToHomeClick();
  // Row 1 is favourite slot 0, the silver cell at 3,-40.
  roby().BtnTeleportBaseTeleportClick(1);
  EXPECT_EQ(Pos().y, -40.0f);
  EXPECT_EQ(CellAt(3, -40)->cellInfo->GetCellType(), Types::Dirt_Bg);
  EXPECT_EQ(CellAt(3, -40)->cellInfo->GetHealth(), 0.0f);
  EXPECT_EQ(roby().cargo->iContentCount, 1);
  EXPECT_EQ(us().iGoldKeyCount, 1);
  EXPECT_EQ(host.Text("txShortInformation"), "Silver,Gold Key");
  // From 0,-10 to 3,-40 is 3 + 30 = 33 cells, so 2 of the 10 stones are spent.
  EXPECT_EQ(us().iTeleportStoneCount, 8);
  // Checked at 3.9 and 4.1 seconds, on either side of the moment the message goes, at about four
  // seconds.
  host.StepSeconds(3.9f);
  EXPECT_TRUE(host.IsShown("txShortInformation"));
  host.StepSeconds(0.2f);
  EXPECT_FALSE(host.IsShown("txShortInformation"));

  Put(-5, -12, Types::Dirt_Bg, Items::TubeTB);
  roby().BtnTeleportToHomeClick();
  roby().BtnTeleportBaseTeleportClick(2);
  // Landing clears rock but must leave a tube piece in place, or the jump would break a laid line.
  EXPECT_EQ(CellAt(-5, -12)->cellInfo->GetCellSubType(), Items::TubeTB);
  EXPECT_EQ(roby().robyState, States::Ready);
}

TEST_F(TeleportTest, AJumpFromTheMapViewDropsTheSelection) {
  RestAt(4, -15);
  host.Step();
  ASSERT_TRUE(host.ClickButton("btnMap"));
  ASSERT_TRUE(host.IsShown("goMenuMap"));
  SetFav(0, 40, -90);
  us().iTeleportStoneCount = 10;
  roby().Teleport(40, -90, false);
  EXPECT_EQ(roby().robyState, States::Ready);
  EXPECT_FALSE(host.IsShown("goMenuMap"));
  EXPECT_FALSE(host.IsShown("srCellSelected"));
  // Hiding the marker is not enough: the map must also let go of the cell it had selected.
  EXPECT_EQ(MapMngr::ins->cellSelected, nullptr);
}

TEST_F(TeleportTest, TheTeleportButtonWaitsForTheBombToGoOff) {
  RestAt(4, -15);
  roby().ChangeRobyState(States::BombExplodeAnim);
  // Called directly while the bomb is going off; it must neither open the menu nor replace the
  // robot's state.
  roby().BtnTeleportToHomeClick();
  EXPECT_FALSE(host.IsShown("maTeleportBase"));
  EXPECT_EQ(roby().robyState, States::BombExplodeAnim);
}

// Four pieces in a 2 by 2 loop; the robot rests in one of them.
TEST_F(TeleportTest, ARideRoundAClosedRingEndsWhereItSetOut) {
  RestAt(20, -15);
  // The route runs right, down, left and up, and enters the first piece again from below. That
  // piece would send the robot right once more, so without a stop at the start the ride would
  // never end.
  Put(20, -15, Types::Dirt_Bg, Items::TubeRB);
  Put(21, -15, Types::Dirt_Bg, Items::TubeBL);
  Put(21, -16, Types::Dirt_Bg, Items::TubeLT);
  Put(20, -16, Types::Dirt_Bg, Items::TubeTR);
  // The stick is held for a single frame; after that the tube alone carries the robot.
  host.SetAxes(1, 0);
  host.Step();
  host.SetAxes(0, 0);
  ASSERT_EQ(roby().moveTypeTube, Move::Right);
  const float fuel = us().fFuelRem;
  host.StepSeconds(1);
  EXPECT_EQ(roby().robyState, States::Ready);
  EXPECT_EQ(roby().moveTypeTube, Move::None);
  EXPECT_EQ(Pos().x, 20.0f);
  EXPECT_EQ(Pos().y, -15.0f);
  // The ride itself uses no fuel.
  EXPECT_EQ(us().fFuelRem, fuel);
  EXPECT_TRUE(roby().btnMap->interactable);
}

// A lasso: from a left-right piece up, round to the right and back into the
// start piece from the right, through which the ride carries on.
TEST_F(TeleportTest, ALassoRidesOnThroughItsStartCell) {
  RestAt(20, -15);
  // The robot leaves this piece upwards but returns from the right, so the piece leads it on to
  // the left, not round the loop again. This is what sets the lasso apart from the ring, whose
  // start cell ends the ride.
  Put(20, -15, Types::Dirt_Bg, Items::TubeLR);
  Put(20, -14, Types::Dirt_Bg, Items::TubeRB);
  Put(21, -14, Types::Dirt_Bg, Items::TubeBL);
  Put(21, -15, Types::Dirt_Bg, Items::TubeLT);
  // An open cell without a tube, where the ride comes to its end.
  Put(19, -15, Types::Dirt_Bg);
  host.SetAxes(0, 1);
  host.Step();
  host.SetAxes(0, 0);
  ASSERT_EQ(roby().moveTypeTube, Move::Up);
  host.StepSeconds(1);
  EXPECT_EQ(roby().robyState, States::Ready);
  EXPECT_EQ(Pos().x, 19.0f);
  EXPECT_EQ(Pos().y, -15.0f);
}

}  // namespace
}  // namespace underdig
