#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/engine/ui_button.h"
#include "play_fixture.h"
#include "ui/input_mngr.h"
#include "ui/map_mngr.h"
#include "view/cam.h"

namespace underdig {
namespace {

using Move = InputMngr::MoveTypes;

class MapTest : public PlayTest {
 protected:
  explicit MapTest(int width = 1280, int height = 720, RuntimePlatform kind = RuntimePlatform::Desktop)
      : PlayTest(width, height, kind) {}
  InputMngr& input() { return *InputMngr::ins; }
  MapMngr& map() { return *MapMngr::ins; }
  // Opens the map from rest in the cell x, y.
  void OpenMapAt(int x, int y) {
    RestAt(x, y);
    host.Step();
    ASSERT_TRUE(host.ClickButton("btnMap"));
    ASSERT_EQ(roby().robyState, States::Map);
  }
  engine::Vec2 ScreenOf(float wx, float wy) {
    return engine::Camera::main->WorldToScreen({wx, wy}, static_cast<float>(Input::screenWidth()),
                                               static_cast<float>(Input::screenHeight()));
  }
  bool Pressable(const std::string& name) {
    engine::SceneObject* o = host.Find(name);
    return o && o->ActiveInHierarchy() && o->GetComponent<engine::UiButton>()->interactable;
  }
  void Select(int x, int y) { input().MapSetSelectedCell(CellAt(x, y), x, y); }
};

TEST_F(MapTest, KeysGiveOneDirectionAndHorizontalWins) {
  struct Case {
    float h, v;
    Move want;
  } cases[] = {{1, 1, Move::Right},   {-1, -1, Move::Left}, {0, 1, Move::Up},
               {0, -1, Move::Bottom}, {0, 0, Move::None},   {-1, 1, Move::Left}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + "," + std::to_string(c.v));
    host.SetAxes(c.h, c.v);
    host.Step();
    EXPECT_EQ(input().moveType, c.want);
  }
}

// A mouse that only rests on a control holds nothing: keys drive and let go
// wherever it is. Only a press held on a control holds the keys, and a key
// let go then is let go all the same.
TEST_F(MapTest, OnlyAPressHeldOnAControlHoldsTheKeys) {
  host.SetAxes(1, 0);
  host.Step();
  ASSERT_EQ(input().moveType, Move::Right);
  host.PointerMove(host.CenterOf("btnMap"));
  host.Step();
  host.SetAxes(0, 0);
  host.Step();
  EXPECT_EQ(input().moveType, Move::None);
  const float x = Pos().x;
  host.StepSeconds(1);
  EXPECT_EQ(Pos().x, x);
  // After a click the pointer rests on the button, and the keys still drive.
  ASSERT_TRUE(host.ClickButton("btnDrill"));
  host.Step();
  host.SetAxes(-1, 0);
  host.Step();
  EXPECT_EQ(input().moveType, Move::Left);
  // Held down on the button, the press keeps the keys out but lets a key go.
  host.PointerDown(host.CenterOf("btnDrill"));
  host.Step();
  EXPECT_EQ(input().moveType, Move::Left);
  host.SetAxes(0, 0);
  host.Step();
  EXPECT_EQ(input().moveType, Move::None);
  host.SetAxes(0, -1);
  host.Step();
  EXPECT_EQ(input().moveType, Move::None);
  host.PointerUp(host.CenterOf("btnDrill"));
  host.Step();
  host.Step();
  EXPECT_EQ(input().moveType, Move::Bottom);
  host.SetAxes(0, 0);
}

TEST_F(MapTest, TheMapButtonOpensAndClosesTheMapView) {
  OpenMapAt(5, -12);
  EXPECT_TRUE(Paused());
  EXPECT_TRUE(host.IsShown("srCellSelected"));
  EXPECT_TRUE(host.IsShown("goMenuMap"));
  EXPECT_EQ(input().iMapSelectedX, 5);
  EXPECT_EQ(input().iMapSelectedY, -12);
  EXPECT_EQ(map().cellSelected, CellAt(5, -12));
  EXPECT_EQ(CamPos().x, 5.0f);  // centred on the selected cell
  EXPECT_EQ(CamPos().y, -12.0f);
  host.StepSeconds(0.5f);
  EXPECT_TRUE(host.IsShown("btnMap"));  // the bar has gone, the map button stays
  EXPECT_NEAR(engine::Camera::main->orthographicSize, Cam::kZoomMap, 1e-4f);
  ASSERT_TRUE(host.ClickButton("btnMap"));
  EXPECT_EQ(roby().robyState, States::Ready);
  EXPECT_FALSE(Paused());
  EXPECT_FALSE(host.IsShown("srCellSelected"));
  EXPECT_FALSE(host.IsShown("goMenuMap"));
  // On the surface there is no cell to select.
  roby().gameObject->localPosition = {0, roby().fGroundY, 0};
  roby().ChangeRobyState(States::Ground);
  roby().BtnMapClick();
  EXPECT_EQ(roby().robyState, States::Map);
  EXPECT_FALSE(host.IsShown("goMenuMap"));
}

class MapDragTest : public MapTest {
 protected:
  MapDragTest() : MapTest(1778, 1000) {}
};

TEST_F(MapDragTest, ADragPansOneToOneAndOnlyPastTheThresholdIsAPan) {
  OpenMapAt(0, -20);
  engine::Camera::main->artPixelsPerUnit = 0;  // 100 pixels per unit exactly at size 5
  engine::Camera::main->orthographicSize = 5;
  const engine::Vec3 start = CamPos();
  input().MapTouchBegin(800, 500);
  input().MapTouchMove(805, 500);  // 0.05 units: still a tap
  EXPECT_FALSE(input().bMapMoved);
  input().MapTouchMove(805.5f, 500);
  EXPECT_TRUE(input().bMapMoved);
  input().MapTouchMove(800, 800);  // 3 units up on the screen: the camera goes 3 down
  EXPECT_NEAR(CamPos().x, start.x, 1e-4f);
  EXPECT_NEAR(CamPos().y, start.y - 3, 1e-4f);
  EXPECT_TRUE(input().bMapMoved);  // stays a pan
  input().MapTouchMove(800, -5000);
  EXPECT_EQ(CamPos().y, InputMngr::fMapCamMaxY);
  input().MapTouchEnd(800, -5000);
  EXPECT_FALSE(host.IsShown("goMenuMap"));  // a pan selects nothing
}

// A window with no height (the host keeps it at one pixel) or a camera with
// no size gives no scale: the drag step is skipped, never a camera at NaN.
TEST_F(MapDragTest, NoScaleLeavesTheCameraWhereItIs) {
  OpenMapAt(0, -20);
  engine::Camera& cam = *engine::Camera::main;
  cam.artPixelsPerUnit = 0;
  const engine::Vec3 start = CamPos();
  input().MapTouchBegin(800, 500);
  cam.orthographicSize = 0;
  input().MapTouchMove(900, 600);
  EXPECT_EQ(CamPos().x, start.x);
  EXPECT_EQ(CamPos().y, start.y);
  EXPECT_FALSE(std::isnan(input().fDeltaX));
}

TEST_F(MapTest, ATapSelectsTheCellItStartedAndEndedOn) {
  OpenMapAt(0, -20);
  engine::Camera::main->artPixelsPerUnit = 0;  // 72 pixels per unit: cell edges fall on whole pixels
  host.StepSeconds(0.5f);
  Put(2, -20, Types::Dirt_Bg);
  // A click through the real pointer path, on the cell two to the right.
  host.Click(ScreenOf(2.2f, -20.1f));
  EXPECT_EQ(input().iMapSelectedX, 2);
  EXPECT_EQ(input().iMapSelectedY, -20);
  EXPECT_TRUE(input().bCamUseMapTarget);
  EXPECT_EQ(map().cellSelected, CellAt(2, -20));
  // Down in one cell, up in its neighbour: nothing, and the old selection is gone.
  input().MapTouchBegin(ScreenOf(1.2f, -20).x, ScreenOf(1.2f, -20).y);
  input().MapTouchEnd(ScreenOf(0.4f, -20).x, ScreenOf(0.4f, -20).y);
  EXPECT_FALSE(host.IsShown("goMenuMap"));
  EXPECT_EQ(input().iMapSelectedX, 2);
  // Exactly between two centres: the lower one.
  const engine::Vec2 half = ScreenOf(2.5f, -19.5f);
  ASSERT_EQ(engine::Camera::main->ScreenToWorld(half).x, 2.5f);
  input().MapTouchBegin(half.x, half.y);
  EXPECT_EQ(input().iMapTouchX, 2);
  EXPECT_EQ(input().iMapTouchY, -20);
  // Above ground there is no cell.
  engine::Camera::main->gameObject->localPosition.y = 2;
  input().MapTouchBegin(ScreenOf(0, 3).x, ScreenOf(0, 3).y);
  input().MapTouchEnd(ScreenOf(0, 3).x, ScreenOf(0, 3).y);
  EXPECT_FALSE(host.IsShown("goMenuMap"));
}

class MapTouchTest : public MapTest {
 protected:
  MapTouchTest() : MapTest(1280, 720, RuntimePlatform::Android) {}
};

// On a phone the first finger drives the map; a second one changes nothing.
TEST_F(MapTouchTest, TheFirstFingerPansAndTapsASecondIsIgnored) {
  OpenMapAt(0, -20);
  ASSERT_TRUE(input().bTouchScreen);
  engine::Camera::main->artPixelsPerUnit = 0;
  Put(1, -20, Types::Dirt_Bg);
  const engine::Vec2 at = ScreenOf(1, -20);
  host.PointerDown(at);
  host.Step();
  Input::SetTouch(1, {100, 300}, TouchPhase::Began);
  host.Step();
  Input::SetTouch(1, {400, 600}, TouchPhase::Moved);  // a second finger sweeping across
  host.Step();
  EXPECT_FALSE(input().bMapMoved);
  host.PointerUp(at);
  host.Step();
  EXPECT_EQ(map().cellSelected, CellAt(1, -20));
  Input::SetTouch(1, {400, 600}, TouchPhase::Ended);
  host.Step();

  const engine::Vec3 start = CamPos();
  host.PointerDown({640, 360});
  host.Step();
  host.PointerMove({640 - 144, 360});  // two units to the left at 72 pixels a unit
  host.Step();
  EXPECT_TRUE(input().bMapMoved);
  EXPECT_FALSE(host.IsShown("goMenuMap"));
  EXPECT_NEAR(CamPos().x, start.x + 2, 1e-4f);
  host.PointerUp({640 - 144, 360});
  host.Step();
  EXPECT_FALSE(host.IsShown("goMenuMap"));
}

TEST_F(MapTest, ArrowKeysPanTheMapAndStopBelowTheSky) {
  OpenMapAt(0, -20);
  const engine::Vec3 start = CamPos();
  ASSERT_TRUE(host.IsShown("goMenuMap"));
  host.SetAxes(1, 0);
  host.StepSeconds(0.5f);
  EXPECT_GT(CamPos().x, start.x + 4);
  EXPECT_FALSE(host.IsShown("goMenuMap"));  // as a drag, panning drops the selection
  host.SetAxes(0, 1);
  host.StepSeconds(5);
  EXPECT_EQ(CamPos().y, InputMngr::fMapCamMaxY);
  host.SetAxes(0, 0);
  EXPECT_EQ(roby().robyState, States::Map);
}

TEST_F(MapTest, OnlyARevealedEmptyPassageCanBeAddedAsAFavourite) {
  OpenMapAt(0, -20);
  struct Case {
    const char* name;
    Types type;
    Items item;
    bool revealed;
    bool addable;
  } cases[] = {{"dug", Types::Dirt_Bg, Items::None, true, true},
               {"dug with a closed chest", Types::Dirt_Bg, Items::GoldChest, true, true},
               {"grass background", Types::GrassBg, Items::None, true, true},
               {"dug with a tube", Types::Dirt_Bg, Items::TubeLR, true, false},
               {"solid", Types::Dirt_1, Items::None, true, false},
               {"unrevealed", Types::Dirt_Bg, Items::None, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int y = c.type == Types::GrassBg ? 0 : -21;
    Put(3, y, c.type, c.item);
    CellAt(3, y)->cellInfo->SetRevealed(c.revealed, true);
    Select(3, y);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(host.Text("btnFav" + std::to_string(i) + "Text"), "ADD");
      EXPECT_EQ(Pressable("btnFav" + std::to_string(i)), c.addable);
      EXPECT_FALSE(host.IsShown("btnFavRemove" + std::to_string(i)));
    }
  }
}

TEST_F(MapTest, AFavouriteIsAddedRemovedAndJumpedToFarAway) {
  OpenMapAt(3, -17);
  ASSERT_TRUE(host.ClickButton("btnFav2"));
  EXPECT_EQ(host.Text("btnFav2Text"), "3,-17");
  EXPECT_TRUE(host.IsShown("btnFavRemove2"));
  EXPECT_TRUE(us().listIsMapFav[2]);
  map().BtnFavClick(4);  // the same place twice
  EXPECT_EQ(host.Text("btnFav4Text"), "3,-17");
  ASSERT_TRUE(host.ClickButton("btnFavRemove2"));
  EXPECT_EQ(host.Text("btnFav2Text"), "ADD");
  EXPECT_FALSE(us().listIsMapFav[2]);
  EXPECT_EQ(us().listMapFavX[2], 0);
  EXPECT_EQ(us().listMapFavY[2], 0);

  // A slot in use jumps from anywhere, whatever is selected.
  us().listIsMapFav[1] = true;
  us().listMapFavX[1] = 250;
  us().listMapFavY[1] = -300;
  Select(3, -18);
  ASSERT_EQ(CellAt(250, -300), nullptr);
  ASSERT_TRUE(Pressable("btnFav1"));
  ASSERT_TRUE(host.ClickButton("btnFav1"));
  ASSERT_NE(CellAt(250, -300), nullptr);
  EXPECT_EQ(map().cellSelected, CellAt(250, -300));
  EXPECT_EQ(input().iMapSelectedX, 250);
  EXPECT_NEAR(CamPos().x, 250, 1e-4f);
  EXPECT_NEAR(CamPos().y, -300, 1e-4f);
  host.StepFrames(3);
  EXPECT_EQ(map().cellSelected, CellAt(250, -300));  // the window stays with the camera

  // Slot numbers outside 0..4 do nothing.
  const auto before = us().listIsMapFav;
  map().BtnFavClick(-1);
  map().BtnFavClick(5);
  map().BtnFavRemoveClick(-1);
  map().BtnFavRemoveClick(5);
  EXPECT_EQ(us().listIsMapFav, before);
}

TEST_F(MapTest, TheTubePriceGrowsEveryFortyRows) {
  OpenMapAt(0, -20);
  us().iCoinCount = 100;
  struct Case {
    int y;
    const char* price;
  } cases[] = {{0, "3"}, {-39, "3"}, {-40, "4"}, {-79, "4"}, {-80, "5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    ParcelMngr::ins->MoveTo(0, static_cast<float>(c.y));
    Put(0, c.y, c.y == 0 ? Types::GrassBg : Types::Dirt_Bg);
    Select(0, c.y);
    EXPECT_EQ(host.Text("txSubTypePrice"), c.price);
    EXPECT_TRUE(host.IsShown("imgSubTypePrice"));
  }
}

// The cell (10, -30) is a passage; the neighbours are set per case.
TEST_F(MapTest, ANewTubeMustMeetEveryNeighbourThatOpensTowardsIt) {
  OpenMapAt(0, -20);
  us().iCoinCount = 100;
  struct Case {
    const char* name;
    Items above, below, left, right;
    const char* fits;  ///< per offered kind LR TB TR RB BL LT
  } cases[] = {
      {"no tubes", Items::None, Items::None, Items::None, Items::None, "111111"},
      {"tube above", Items::TubeTB, Items::None, Items::None, Items::None, "011001"},
      {"above and left", Items::TubeTB, Items::None, Items::TubeLR, Items::None, "000001"},
      {"three", Items::TubeTB, Items::TubeTB, Items::TubeLR, Items::None, "000000"},
      {"TR on the right faces away", Items::None, Items::None, Items::None, Items::TubeTR, "111111"},
      {"left and right", Items::None, Items::None, Items::TubeRB, Items::TubeLT, "100000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(10, -30, Types::Dirt_Bg);
    const struct {
      int x, y;
      Items item;
    } around[] = {{10, -29, c.above}, {10, -31, c.below}, {9, -30, c.left}, {11, -30, c.right}};
    for (const auto& a : around)
      Put(a.x, a.y, a.item == Items::None ? Types::Dirt_1 : Types::Dirt_Bg, a.item);
    Select(10, -30);
    std::string got;
    for (int k = 0; k < 6; ++k) {
      got += Pressable("btnSubType") ? '1' : '0';
      EXPECT_TRUE(host.IsShown("btnSubTypeNext"));
      EXPECT_FALSE(host.IsShown("imgSubTypeRemove"));
      map().BtnSubTypeNextClick();
    }
    EXPECT_EQ(got, c.fits);
    EXPECT_EQ(map().iSubTypeCur, 0);
  }
  // Not enough coins: nothing fits the purse.
  us().iCoinCount = 2;
  Put(10, -29, Types::Dirt_1);
  Put(9, -30, Types::Dirt_1);
  Put(11, -30, Types::Dirt_1);
  Put(10, -31, Types::Dirt_1);
  Select(10, -30);
  EXPECT_FALSE(Pressable("btnSubType"));
  // Solid ground takes no tube at all.
  Select(10, -29);
  EXPECT_FALSE(host.IsShown("btnSubType"));
  EXPECT_FALSE(host.IsShown("imgSubTypePrice"));
}

TEST_F(MapTest, PlacingATubeLineStepsOnAndTurnsWhereItMust) {
  OpenMapAt(0, -20);
  us().iCoinCount = 100;
  // A shaft from (20, -30) down to (20, -33), then a passage to the right at -33.
  for (int y = -30; y >= -33; --y) Put(20, y, Types::Dirt_Bg);
  Put(20, -34, Types::Dirt_1);
  Put(19, -33, Types::Dirt_1);
  Put(21, -33, Types::Dirt_Bg);
  Put(22, -33, Types::Dirt_Bg);
  for (const auto& [x, y] : {std::pair{21, -34}, {22, -34}, {22, -32}, {23, -33}}) Put(x, y, Types::Dirt_1);
  for (int y = -30; y >= -32; --y) {
    Put(19, y, Types::Dirt_1);
    Put(21, y, Types::Dirt_1);
  }
  Put(20, -29, Types::Dirt_1);
  Select(20, -30);
  map().BtnSubTypeNextClick();  // TubeTB
  ASSERT_EQ(map().cellSubTypeCurrent, Items::TubeTB);
  ASSERT_TRUE(host.ClickButton("btnSubType"));
  EXPECT_EQ(CellAt(20, -30)->cellInfo->GetCellSubType(), Items::TubeTB);
  EXPECT_EQ(us().iCoinCount, 97);
  EXPECT_EQ(host.Text("txCoinCount"), "97");
  EXPECT_EQ(map().cellSelected, CellAt(20, -31));
  EXPECT_EQ(map().cellSubTypeCurrent, Items::TubeTB);
  EXPECT_NEAR(CamPos().y, -31, 1e-4f);
  ASSERT_TRUE(host.ClickButton("btnSubType"));
  ASSERT_TRUE(host.ClickButton("btnSubType"));
  // At -33 the way down is rock: the offered kind turns right.
  EXPECT_EQ(map().cellSelected, CellAt(20, -33));
  EXPECT_EQ(map().cellSubTypeCurrent, Items::TubeTR);
  EXPECT_EQ(map().iSubTypeCur, 2);
  ASSERT_TRUE(host.ClickButton("btnSubType"));
  EXPECT_EQ(map().cellSelected, CellAt(21, -33));
  EXPECT_EQ(map().cellSubTypeCurrent, Items::TubeLR);
  ASSERT_TRUE(host.ClickButton("btnSubType"));
  ASSERT_TRUE(host.ClickButton("btnSubType"));
  // The line's last piece has nowhere to go: it stays selected with its remove mark.
  EXPECT_EQ(map().cellSelected, CellAt(22, -33));
  EXPECT_TRUE(CellAt(22, -33)->cellInfo->IsTube());
  EXPECT_TRUE(host.IsShown("imgSubTypeRemove"));
  EXPECT_FALSE(host.IsShown("btnSubTypeNext"));
  EXPECT_EQ(us().iCoinCount, 100 - 6 * 3);
  EXPECT_TRUE(ParcelMngr::ins->GetCell(20, -32)->cellInfo->IsTube());
}

TEST_F(MapTest, ATubeWithNoOpeningTowardsAPassageStaysSelected) {
  OpenMapAt(0, -20);
  us().iCoinCount = 100;
  Put(30, -30, Types::Dirt_Bg, Items::SilverChest);  // a closed chest: the tube replaces it
  Put(29, -30, Types::Dirt_1);
  Put(31, -30, Types::Dirt_1);
  Put(30, -29, Types::Dirt_1);
  Put(30, -31, Types::Dirt_Bg);
  Select(30, -30);
  ASSERT_EQ(map().cellSubTypeCurrent, Items::TubeLR);
  ASSERT_TRUE(host.ClickButton("btnSubType"));
  EXPECT_EQ(CellAt(30, -30)->cellInfo->GetCellSubType(), Items::TubeLR);
  EXPECT_EQ(map().cellSelected, CellAt(30, -30));
  EXPECT_TRUE(host.IsShown("imgSubTypeRemove"));
  EXPECT_FALSE(Pressable("btnFav0"));  // a tube is no place to keep
}

TEST_F(MapTest, SelectingATubeOffersItsKindButKeepsTheListPosition) {
  OpenMapAt(0, -20);
  Put(40, -30, Types::Dirt_Bg, Items::TubeRB);
  Select(40, -30);
  EXPECT_EQ(map().cellSubTypeCurrent, Items::TubeRB);
  EXPECT_EQ(map().iSubTypeCur, 0);
  EXPECT_TRUE(host.IsShown("imgSubTypeRemove"));
  EXPECT_TRUE(Pressable("btnSubType"));
  Put(41, -30, Types::Dirt_Bg);
  Select(41, -30);
  map().BtnSubTypeNextClick();
  EXPECT_EQ(map().cellSubTypeCurrent, Items::TubeTB);
}

TEST_F(MapTest, RemovingATubeIsFreeAndLetsTheStoneAboveFall) {
  OpenMapAt(0, -20);
  const int coins = us().iCoinCount;
  Put(50, -30, Types::Dirt_Bg, Items::TubeTB);
  Put(50, -29, Types::Stone_0);
  Select(50, -30);
  ASSERT_FALSE(Pressable("btnFav0"));
  ASSERT_TRUE(host.ClickButton("btnSubType"));
  EXPECT_EQ(CellAt(50, -30)->cellInfo->GetCellSubType(), Items::None);
  EXPECT_EQ(us().iCoinCount, coins);
  const auto& falling = ParcelMngr::ins->listCellFalling;
  EXPECT_NE(std::find(falling.begin(), falling.end(), CellAt(50, -29)), falling.end());
  EXPECT_FALSE(host.IsShown("imgSubTypeRemove"));
  EXPECT_TRUE(host.IsShown("btnSubTypeNext"));
  EXPECT_TRUE(Pressable("btnFav0"));  // an empty passage again
}

// The map view on windows of every shape: wherever the camera is, every cell
// the view draws is a live one, never unknown ground beyond the parcels.
class MapViewTest : public MapTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  MapViewTest() : MapTest(GetParam().first, GetParam().second) {}
};

TEST_P(MapViewTest, EveryCellTheMapDrawsIsLive) {
  OpenMapAt(0, -30);
  host.StepSeconds(1);  // zoomed out
  const float w = static_cast<float>(Input::screenWidth()), h = static_cast<float>(Input::screenHeight());
  const engine::Camera& cam = *engine::Camera::main;
  for (float cy = -45; cy <= -20; cy += 1.7f) {
    for (float cx = -14; cx <= 14; cx += 1.7f) {
      cam.gameObject->localPosition = {cx, cy, cam.gameObject->localPosition.z};
      host.StepFrames(3);
      const float k = cam.PixelsPerUnit(w, h);
      const float hw = w / (2 * k), hh = h / (2 * k);
      int missing = 0;
      for (int x = static_cast<int>(std::floor(cx - hw)); x <= static_cast<int>(std::ceil(cx + hw)); ++x)
        for (int y = static_cast<int>(std::floor(cy - hh));
             y <= std::min(0, static_cast<int>(std::ceil(cy + hh))); ++y)
          if (x + 0.5f > cx - hw && x - 0.5f < cx + hw && y + 0.5f > cy - hh && y - 0.5f < cy + hh &&
              !CellAt(x, y))
            ++missing;
      ASSERT_EQ(missing, 0) << "camera at " << cx << "," << cy << ", view " << 2 * hw << " x " << 2 * hh;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, MapViewTest,
                         ::testing::Values(std::pair{1280, 720}, std::pair{720, 1280}, std::pair{1920, 1080},
                                           std::pair{800, 600}, std::pair{3840, 2160}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

// A drag is measured by the zoom asked for, half the window's height over
// five units, whatever whole-pixel scale the map is drawn at.
TEST_F(MapTest, ADragIsMeasuredByTheZoomAskedFor) {
  OpenMapAt(0, -20);
  host.StepSeconds(1);
  ASSERT_NEAR(engine::Camera::main->orthographicSize, Cam::kZoomMap, 1e-4f);
  engine::Camera::main->orthographicSize = Cam::kZoomMap;
  const engine::Vec3 start = CamPos();
  input().MapTouchBegin(640, 360);
  input().MapTouchMove(643.5f, 360);  // 3.5 of the 3.6 pixels that make 0.05 units
  EXPECT_FALSE(input().bMapMoved);
  input().MapTouchMove(643.7f, 360);
  EXPECT_TRUE(input().bMapMoved);
  input().MapTouchMove(940, 360);
  EXPECT_NEAR(CamPos().x, start.x - 300.0f / 72.0f, 1e-4f);
}

}  // namespace
}  // namespace underdig
