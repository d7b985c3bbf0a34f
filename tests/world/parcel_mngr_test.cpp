/*
 * Checks how ParcelMngr keeps a square of parcels, a centre and its neighbours, around a moving
 * target. Each test starts a World on a scratch directory, then moves the square either by MoveTo,
 * which rebuilds it at a point, or by Target and Step, which follow the target for one frame.
 * ExpectSquare compares the live parcels with the places their centre implies. Further tests cover
 * cell lookup, the temporary files of parcels that leave, and the growth of the pool.
 */
#include "world/parcel_mngr.h"

#include <gtest/gtest.h>

#include <cmath>

#include "test_dir.h"
#include "world_fixture.h"

namespace underdig {
namespace {

using testing::LogCapture;
using testing::World;

struct Anchor {
  int x, y;
};

// Copies the coordinates, so they can still be compared after a step has changed which parcel is
// the centre.
Anchor Of(const Parcel* p) { return {p->iWorldX, p->iWorldY}; }

// Every live parcel sits where the centre says, and the top row exists
// exactly when the centre is below the surface parcels.
void ExpectSquare(const ParcelMngr& m) {
  ASSERT_NE(m.parcelC, nullptr);
  const int x = m.parcelC->iWorldX, y = m.parcelC->iWorldY;
  const std::pair<const Parcel*, Anchor> places[] = {
      {m.parcelR, {x + 10, y}},       {m.parcelL, {x - 10, y}},       {m.parcelB, {x, y - 10}},
      {m.parcelBL, {x - 10, y - 10}}, {m.parcelBR, {x + 10, y - 10}}, {m.parcelT, {x, y + 10}},
      {m.parcelTL, {x - 10, y + 10}}, {m.parcelTR, {x + 10, y + 10}}};
  for (const auto& [p, a] : places) {
    // The highest parcels sit at y = -5. With the centre there, the top row would be at 5, so its
    // three places must be null.
    if (a.y > -5) {
      EXPECT_EQ(p, nullptr) << "no parcel above the surface row";
      continue;
    }
    ASSERT_NE(p, nullptr) << a.x << "," << a.y;
    EXPECT_EQ(p->iWorldX, a.x);
    EXPECT_EQ(p->iWorldY, a.y);
    EXPECT_TRUE(p->gameObject->ActiveSelf());
    EXPECT_EQ(m.gameObject->GetScene().Find(p->gameObject->name), p->gameObject);
  }
}

TEST(ParcelMngrTest, MoveToSnapsToTheLattice) {
  TestDir dir;
  World w(dir.path);
  w.Prepared().Start();
  // The centre's x is the target's cut towards zero to a multiple of ten, and y is cut likewise
  // and lowered by five: 25 gives 20, and -41 gives -40 - 5 = -45. Heights above the surface still
  // give -5.
  struct Case {
    float tx, ty;
    Anchor centre;
  } cases[] = {
      {8, -3, {0, -5}},     {0, 2, {0, -5}},      {-9.9f, -9.9f, {0, -5}},  {0, -12, {0, -15}},
      {-12, -3, {-10, -5}}, {25, -41, {20, -45}}, {-31, -100, {-30, -105}},
  };
  for (const Case& c : cases) {
    w.mngr->MoveTo(c.tx, c.ty);
    EXPECT_EQ(w.mngr->parcelC->iWorldX, c.centre.x) << c.tx << "," << c.ty;
    EXPECT_EQ(w.mngr->parcelC->iWorldY, c.centre.y) << c.tx << "," << c.ty;
    ExpectSquare(*w.mngr);
  }
}

TEST(ParcelMngrTest, FrameUpdateShiftsPastThe065Border) {
  TestDir dir;
  World w(dir.path);
  w.Prepared().Start();
  // The border lies 6.5 from the centre on either axis, and standing exactly on it does not shift:
  // from y = -5 it is at -11.5, so -11.6 moves down. Both axes may shift in one frame.
  struct Case {
    const char* what;
    float fromX, fromY;  // the window is rebuilt here first
    float tx, ty;        // then followed for one frame
    Anchor centre;
  } cases[] = {
      {"right past 6.5", 0, -3, 8, -3, {10, -5}},
      {"not right at 6.5", 0, -3, 6.5f, -3, {0, -5}},
      {"left past -6.5", 0, -3, -6.6f, -3, {-10, -5}},
      {"down from the top row", 0, -3, 0, -11.6f, {0, -15}},
      {"not down at -11.5", 0, -3, 0, -11.5f, {0, -5}},
      {"up from row two", 0, -25, 0, -18.4f, {0, -15}},
      {"never above the surface parcels", 0, -15, 0, 0, {0, -15}},
      {"diagonal: right then down", 0, -15, 7, -22, {10, -25}},
  };
  for (const Case& c : cases) {
    w.mngr->MoveTo(c.fromX, c.fromY);
    w.Target(c.tx, c.ty);
    w.Step();
    EXPECT_EQ(w.mngr->parcelC->iWorldX, c.centre.x) << c.what;
    EXPECT_EQ(w.mngr->parcelC->iWorldY, c.centre.y) << c.what;
    ExpectSquare(*w.mngr);
    // After a shift the target lies inside the new border: a second frame changes nothing.
    const Anchor before = Of(w.mngr->parcelC);
    // The borders of neighbouring centres overlap, which stops the square from swinging back. With
    // the centre at 10 the near border is 3.5, so a target at 8 stays inside.
    w.Step();
    EXPECT_EQ(w.mngr->parcelC->iWorldX, before.x) << c.what;
    EXPECT_EQ(w.mngr->parcelC->iWorldY, before.y) << c.what;
  }
}

TEST(ParcelMngrTest, JumpsOnlyBeyondThreeWidths) {
  TestDir dir;
  World w(dir.path);
  w.Prepared().Start();
  LogCapture log;
  // Three widths are 30 units. At 29 the square moves by a single parcel per frame and stays
  // behind the target, while 31 rebuilds it at once.
  struct Case {
    float tx, ty;
    Anchor centre;
  } cases[] = {
      {31, -15, {30, -15}},  // 31 from (0,-15): rebuilt around the point
      {29, -15, {10, -15}},  // 29: one shift towards it
      {0, -46, {0, -45}},    // vertical jumps count as well
      {0, -44, {0, -25}},
  };
  for (const Case& c : cases) {
    w.mngr->MoveTo(0, -15);
    w.Target(c.tx, c.ty);
    w.Step();
    EXPECT_EQ(w.mngr->parcelC->iWorldX, c.centre.x) << c.tx << "," << c.ty;
    EXPECT_EQ(w.mngr->parcelC->iWorldY, c.centre.y) << c.tx << "," << c.ty;
    ExpectSquare(*w.mngr);
  }
  EXPECT_EQ(log.Count("not enough pool"), 0);
}

TEST(ParcelMngrTest, ClimbingToTheSurfaceNeverBuildsAboveRowZero) {
  TestDir dir;
  World w(dir.path);
  w.Prepared().Start();
  w.mngr->MoveTo(3, -60);
  for (float y = -60; y <= 3; y += 0.5f) {
    w.Target(3, y);
    w.Step();
    ExpectSquare(*w.mngr);
    for (Parcel* p : w.mngr->LiveParcels()) {
      if (p) {
        EXPECT_LE(p->iWorldY, -5);
      }
    }
  }
  // Following stops at -15, where the top row already reaches -5, although MoveTo can place the
  // centre at -5 itself.
  EXPECT_EQ(w.mngr->parcelC->iWorldY, -15);
  EXPECT_EQ(w.mngr->GetCell(3, 1), nullptr);
  EXPECT_NE(w.mngr->GetCell(3, 0), nullptr);
}

TEST(ParcelMngrTest, GetCellAnswersEveryLiveCellWithItsCoordinates) {
  TestDir dir;
  World w(dir.path);
  w.Prepared().Start();
  w.mngr->MoveTo(0, -15);  // centre (0,-15): columns -15..14, rows 0..-29
  int found = 0;
  // The loops run one cell past each edge, so the null answers outside are checked as well. Nine
  // parcels of 10 by 10 cells give the 900 counted below.
  for (int x = -16; x <= 15; ++x) {
    for (int y = 1; y >= -30; --y) {
      Cell* c = w.mngr->GetCell(x, y);
      const bool inside = x >= -15 && x <= 14 && y <= 0 && y >= -29;
      ASSERT_EQ(c != nullptr, inside) << x << "," << y;
      if (!c) continue;
      ++found;
      EXPECT_EQ(c->iCellX, x);
      EXPECT_EQ(c->iCellY, y);
      const engine::Vec3 at = c->gameObject->WorldPosition();
      EXPECT_FLOAT_EQ(at.x, static_cast<float>(x));
      EXPECT_FLOAT_EQ(at.y, static_cast<float>(y));
      ASSERT_NE(c->cellInfo, nullptr);
    }
  }
  EXPECT_EQ(found, 900);
}

TEST(ParcelMngrTest, OnlyChangedParcelsWriteTemporaryFiles) {
  TestDir dir;
  World w(dir.path);
  w.Prepared().Start();
  w.mngr->MoveTo(0, -15);
  w.mngr->MoveTo(100, -200);  // nothing changed: nothing written
  EXPECT_TRUE(testing::FilesStarting(*w.files, "parcel_temp_").empty());

  w.mngr->MoveTo(0, -15);
  // The parcel at (-10,-25) holds columns -15 to -6 and rows -20 to -29, so this cell lies in it.
  // Of the three parcels that leave, it alone has changed.
  w.Info(-12, -22).SetHealth(1.0f, true);  // parcel BL at (-10,-25)
  w.Target(8, -15);
  w.Step();  // shift right: BL, L and TL leave
  EXPECT_EQ(testing::FilesStarting(*w.files, "parcel_temp_"),
            std::vector<std::string>{"parcel_temp_1_m10_m25.txt"});
}

TEST(ParcelMngrTest, PoolGrowsByOneWhenNineAreLive) {
  // Nine live parcels need one more than a pool of 8 holds, so it grows once and logs once. The
  // next MoveTo reuses those nine, and the count stays at 1.
  for (int poolCount : {8, 9}) {
    TestDir dir;
    World w(dir.path, 1, poolCount);
    w.Prepared();
    LogCapture log;
    w.Start();  // the top row: six live
    EXPECT_EQ(log.Count("not enough pool : "), 0);
    w.mngr->MoveTo(0, -15);  // nine live
    w.mngr->MoveTo(0, -25);
    EXPECT_EQ(log.Count("not enough pool : "), poolCount == 8 ? 1 : 0) << poolCount;
    EXPECT_EQ(w.pool->list.size(), 9u) << poolCount;
  }
}

}  // namespace
}  // namespace underdig
