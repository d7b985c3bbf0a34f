/*
 * Checks CellInfo::GetRandomCell by swapping the shared Services::random for a scripted source, so
 * each roll is chosen by the test and each request is recorded. Gen loads a script, makes one cell
 * and fails if any draw is left over; the source fails if a draw is missing, so a passing case
 * fixes the number of draws as well as the result. The request record is cleared by the next Gen,
 * so it has to be read before then. The last tests use the real seeded Random to check
 * repeatability and the overall mix of a region.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/random.h"
#include "platform/services.h"
#include "world/cell_info.h"
#include "world/parcel.h"

namespace underdig {
namespace {

using CT = CellInfo::CellTypes;
using CST = CellInfo::CellSubTypes;

// Hands out scripted draws and records every request as "R(a,b)" or "F", so a
// test sees both what generation asked for and in which order. A draw beyond
// the script fails the test.
class ScriptedRandom : public Random {
 public:
  // Integer and float scripts are separate queues, so they do not fix how the two kinds
  // interleave; calls is the one place where that order shows.
  std::deque<int> ints;
  std::deque<float> floats;
  std::vector<std::string> calls;

  // The request is recorded before the script is checked, so the failure message can quote it. The
  // scripted value is returned without comparing it to the bounds, so a script must keep within
  // the range it answers.
  int Range(int a, int b) override {
    calls.push_back("R(" + std::to_string(a) + "," + std::to_string(b) + ")");
    if (ints.empty()) {
      ADD_FAILURE() << "unscripted integer draw " << calls.back();
      return a;
    }
    const int v = ints.front();
    ints.pop_front();
    return v;
  }
  float Range(float a, float b) override {
    // Any bounds other than 0 and 1 get a different text, so a changed float range breaks a
    // comparison with "F".
    calls.push_back(a == 0.0f && b == 1.0f ? "F" : "F(other range)");
    if (floats.empty()) {
      ADD_FAILURE() << "unscripted float draw";
      // 1 misses the item chances, so generation runs on as plain soil after the failure is
      // reported.
      return 1.0f;
    }
    const float v = floats.front();
    floats.pop_front();
    return v;
  }
};

class TerrainTest : public ::testing::Test {
 protected:
  // The service holds a plain pointer to a member of this fixture, so TearDown clears it before
  // the fixture is destroyed.
  void SetUp() override { Services::random = &rnd; }
  void TearDown() override { Services::random = nullptr; }

  // Takes the draws in the order generation asks for them. Passing no values asserts that the cell
  // is made without drawing at all.
  CellInfo Gen(int x, int y, std::vector<int> ints, std::vector<float> floats = {}) {
    rnd.ints.assign(ints.begin(), ints.end());
    rnd.floats.assign(floats.begin(), floats.end());
    rnd.calls.clear();
    CellInfo ci = CellInfo::GetRandomCell(x, y, &parcel);
    EXPECT_TRUE(rnd.ints.empty() && rnd.floats.empty()) << "script not used up at (" << x << "," << y << ")";
    return ci;
  }

  ScriptedRandom rnd;
  Parcel parcel;
};

// No stone (99), no mineral (99), then the given float draws for the item rolls.
constexpr int kNoStone = 99;
constexpr int kNoMineral = 99;
// Soil rolls six item chances when none hits, and 1 misses each of them. A shorter list would run
// out and a longer one would be left over; both fail.
const std::vector<float> kNoItem = {1, 1, 1, 1, 1, 1};

TEST_F(TerrainTest, SurfaceRowIsGrassWithoutDraws) {
  // Columns 9 and 10 on both sides straddle the edge of the revealed start area.
  for (const int x : {-10, -9, 0, 9, 10, 1000, -100000}) {
    const CellInfo ci = Gen(x, 0, {});
    EXPECT_EQ(ci.GetCellType(), CT::Grass);
    EXPECT_EQ(ci.GetCellSubType(), CST::None);
    EXPECT_EQ(ci.GetHealth(), 10.0f);
    EXPECT_EQ(ci.GetHealthMax(), 10.0f);
    EXPECT_EQ(ci.IsRevealed(), std::abs(x) < 10) << x;
    EXPECT_TRUE(rnd.calls.empty());
  }
}

TEST_F(TerrainTest, FixedStartRow) {
  struct Case {
    int x;
    CST sub;
  };
  const Case cases[] = {{-6, CST::TeleportStone}, {-3, CST::TeleportStone}, {0, CST::TeleportStone},
                        {3, CST::TeleportStone},  {6, CST::TeleportStone},  {1, CST::GoldChest},
                        {-1, CST::SilverChest}};
  for (const Case& c : cases) {
    // The empty script proves that these columns are decided before the stone roll.
    const CellInfo ci = Gen(c.x, -1, {});
    EXPECT_EQ(ci.GetCellType(), CT::Dirt_0) << c.x;
    EXPECT_EQ(ci.GetCellSubType(), c.sub) << c.x;
    EXPECT_EQ(ci.GetHealthMax(), 55.0f);
    EXPECT_TRUE(ci.IsRevealed());
    EXPECT_TRUE(rnd.calls.empty()) << c.x;
  }
  // Beyond the fixed columns, multiples of three included, cells are rolled.
  for (const int x : {9, -9, 2, -2, 12}) {
    const CellInfo ci = Gen(x, -1, {kNoStone, kNoMineral}, kNoItem);
    EXPECT_EQ(ci.GetCellType(), CT::Dirt_0) << x;
    EXPECT_EQ(ci.GetCellSubType(), CST::None) << x;
    EXPECT_EQ(ci.IsRevealed(), std::abs(x) < 10) << x;
  }
}

TEST_F(TerrainTest, HealthGrowsWithDepthAndOnlyTheStartAreaIsSeen) {
  struct Case {
    int x, y;
    float health;
    bool revealed;
  };
  // Health is 50 plus 5 per row of depth: row -1 gives 55 and row -100 gives 550. Revealing needs
  // both row -1 and a column within 9 of the centre, so column 0 is already hidden at row -2.
  const Case cases[] = {{0, -1, 55, true},     {-9, -1, 55, true},     {10, -1, 55, false},
                        {-10, -1, 55, false},  {0, -2, 60, false},     {0, -10, 100, false},
                        {5, -100, 550, false}, {0, -1000, 5050, false}};
  for (const Case& c : cases) {
    // Column 0 and ±9 of row -1 would be fixed or rolled; roll the others as soil.
    const bool fixed = c.y == -1 && c.x % 3 == 0 && std::abs(c.x) <= 6;
    const CellInfo ci = fixed ? Gen(c.x, c.y, {}) : Gen(c.x, c.y, {kNoStone, kNoMineral}, kNoItem);
    EXPECT_EQ(ci.GetHealth(), c.health) << c.x << "," << c.y;
    EXPECT_EQ(ci.GetHealthMax(), c.health) << c.x << "," << c.y;
    EXPECT_EQ(ci.IsRevealed(), c.revealed) << c.x << "," << c.y;
  }
}

// Above row -10 the threshold rises with distance from column 0, from 20 to 35. From row -10 down
// the column no longer matters, as 64 gives 35 at row -5 but 20 at row -10, and depth raises it
// instead.
TEST_F(TerrainTest, StoneThresholdByDepthAndColumn) {
  struct Case {
    int x, y, threshold;
  };
  const Case cases[] = {
      {2, -1, 20},  {2, -5, 20},   {8, -3, 22},    {-8, -3, 22},  {40, -5, 30},   {63, -9, 30},
      {64, -5, 35}, {-64, -2, 35}, {1000, -9, 35}, {0, -10, 20},  {100, -10, 20}, {-5000, -19, 20},
      {0, -20, 21}, {0, -30, 21},  {0, -100, 25},  {0, -500, 30}, {64, -10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    // A single scripted draw suffices because stone ends generation at once. With threshold 22, a
    // roll of 21 is stone and 22 goes on to the mineral roll.
    const CellInfo below = Gen(c.x, c.y, {c.threshold - 1});
    EXPECT_TRUE(below.IsStone());
    EXPECT_EQ(rnd.calls, std::vector<std::string>{"R(0,100)"});
    const CellInfo at = Gen(c.x, c.y, {c.threshold, kNoMineral}, kNoItem);
    EXPECT_FALSE(at.IsStone());
  }
}

TEST_F(TerrainTest, StoneLookFollowsTheRollsParityAndCarriesNoItem) {
  // Row -10 has threshold 20, so rolls 0 to 19 cover every stone outcome. The same roll decides
  // both stone and look, without a second draw.
  for (int c = 0; c < 20; ++c) {
    const CellInfo ci = Gen(0, -10, {c});
    EXPECT_EQ(ci.GetCellType(), c % 2 == 0 ? CT::Stone_0 : CT::Stone_1) << c;
    EXPECT_EQ(ci.GetCellSubType(), CST::None);
  }
}

TEST_F(TerrainTest, MineralRollNeedsLessThanEight) {
  // The 50 answers the draw that picks which mineral, made once 7 has passed the mineral roll. A
  // roll of 8 falls through to soil and its six item draws.
  EXPECT_EQ(Gen(0, -10, {kNoStone, 7, 50}).GetCellType(), CT::Coal);
  EXPECT_EQ(Gen(0, -10, {kNoStone, 8}, kNoItem).GetCellType(), CT::Dirt_0);
}

TEST_F(TerrainTest, MineralLevelByDepth) {
  // r = 50 draws "any mineral up to the level" (R(0, h+1)), which shows the level.
  struct Case {
    int y, level;
  };
  // From row -25 down the level is the depth divided by 25, rounded down: 399 gives 15 and 400
  // gives 16. Rows -15 and -20 give 1 although that division gives 0.
  const Case cases[] = {{-15, 1},  {-20, 1},   {-35, 1},   {-36, 1},   {-49, 1},   {-50, 2},
                        {-100, 4}, {-399, 15}, {-400, 16}, {-424, 16}, {-425, 17}, {-449, 17}};
  for (const Case& c : cases) {
    // The draws are stone missed, mineral hit, branch 50, then index 1 for copper. The upper bound
    // is exclusive, so level 1 asks for R(0,2).
    const CellInfo ci = Gen(3, c.y, {kNoStone, 0, 50, 1});
    EXPECT_EQ(rnd.calls.back(), "R(0," + std::to_string(c.level + 1) + ")") << c.y;
    EXPECT_EQ(ci.GetCellType(), CT::Copper);
    EXPECT_EQ(ci.GetCellSubType(), CST::None);
  }
  // Level 0 (rows -1 to -14 and -16 to -19) makes no further draw for r = 50: coal.
  for (const int y : {-2, -14, -16, -19}) {
    EXPECT_EQ(Gen(3, y, {kNoStone, 0, 50}).GetCellType(), CT::Coal) << y;
  }
}

TEST_F(TerrainTest, MineralChoiceWithinALevel) {
  struct Case {
    int y;
    std::vector<int> ints;  // after the stone and mineral rolls
    std::string lastCall;
    CT type;
  };
  // The last draw is an index into the minerals, with coal at 0 and Spectralite at 17. At level 4
  // the rare branch asks for R(4,7), three minerals starting at the level's own; at level 16 the
  // same span would end at 19, so it is cut to 18.
  const Case cases[] = {
      // level 0
      {-5, {0, 3}, "R(0,4)", CT::Silver},
      {-5, {1, 0}, "R(0,4)", CT::Coal},
      {-5, {2}, "R(0,100)", CT::Copper},
      {-5, {19}, "R(0,100)", CT::Copper},
      {-5, {20}, "R(0,100)", CT::Coal},
      // level 4 (row -100): its own mineral below 15, any up to it below 99, rare above
      {-100, {14}, "R(0,100)", CT::Lapis},
      {-100, {15, 2}, "R(0,5)", CT::Iron},
      {-100, {98, 4}, "R(0,5)", CT::Lapis},
      {-100, {99, 6}, "R(4,7)", CT::Diamond},
      // the rare branch at the top levels is capped at the last mineral
      {-400, {99, 17}, "R(16,18)", CT::Spectralite},
      {-400, {99, 16}, "R(16,18)", CT::Mysterite},
      {-425, {99, 17}, "R(17,18)", CT::Spectralite},
      {-449, {14}, "R(0,100)", CT::Spectralite},
      // level 18 and deeper: two fixed ranges
      {-450, {19, 0}, "R(0,9)", CT::Coal},
      {-450, {20, 8}, "R(8,18)", CT::Sapphire},
      {-2000, {99, 17}, "R(8,18)", CT::Spectralite},
      {-2000, {0, 8}, "R(0,9)", CT::Sapphire},
  };
  for (const Case& c : cases) {
    std::vector<int> ints = {kNoStone, 0};
    ints.insert(ints.end(), c.ints.begin(), c.ints.end());
    const CellInfo ci = Gen(0, c.y, ints);
    SCOPED_TRACE(std::to_string(c.y) + " r=" + std::to_string(c.ints[0]));
    // Where the branch roll settles the mineral by itself, the last call is still R(0,100), which
    // shows that no index was drawn.
    EXPECT_EQ(rnd.calls.back(), c.lastCall);
    EXPECT_EQ(ci.GetCellType(), c.type);
    EXPECT_TRUE(ci.IsMineral());
  }
}

TEST_F(TerrainTest, SoilMakesItsDrawsInOrder) {
  const CellInfo ci = Gen(30, -40, {kNoStone, kNoMineral}, kNoItem);
  EXPECT_EQ(ci.GetCellType(), CT::Dirt_0);
  EXPECT_EQ(ci.GetCellSubType(), CST::None);
  EXPECT_EQ(rnd.calls, (std::vector<std::string>{"R(0,100)", "R(0,100)", "F", "F", "F", "F", "F", "F"}));
}

// A hit ends the item rolls, so each script stops at its first 0. Only the teleport hit needs a
// further integer: 0 makes it the gold stone, while 1 and 9 leave the plain one.
TEST_F(TerrainTest, SoilItemsTakeTheFirstDrawThatHits) {
  struct Case {
    std::vector<float> floats;
    std::vector<int> ints;  // after the stone and mineral rolls
    CST sub;
  };
  // Row -20, column 0: teleport 0.006, gold 0.003, silver 0.005, coin bag 0.01.
  const Case cases[] = {
      {{0.0f}, {0}, CST::TeleportStoneGold},      {{0.0f}, {1}, CST::TeleportStone},
      {{0.0f}, {9}, CST::TeleportStone},          {{1, 0.0f}, {}, CST::GoldKey},
      {{1, 1, 0.0f}, {}, CST::GoldChest},         {{1, 1, 1, 0.0f}, {}, CST::SilverKey},
      {{1, 1, 1, 1, 0.0f}, {}, CST::SilverChest}, {{1, 1, 1, 1, 1, 0.0f}, {}, CST::CoinBag},
      {{1, 1, 1, 1, 1, 1}, {}, CST::None},
  };
  for (const Case& c : cases) {
    std::vector<int> ints = {kNoStone, kNoMineral};
    ints.insert(ints.end(), c.ints.begin(), c.ints.end());
    const CellInfo ci = Gen(0, -20, ints, c.floats);
    EXPECT_EQ(ci.GetCellType(), CT::Dirt_0);
    EXPECT_EQ(ci.GetCellSubType(), c.sub) << CellInfo::ToString(c.sub);
  }
}

TEST_F(TerrainTest, ItemChancesByDepthAndDistance) {
  // Each chance is hit just below it and missed just above it.
  struct Case {
    int x, y;
    float teleport, gold, silver, coin;
  };
  // Gold and silver each use one chance for two separate rolls, key then chest. At column 0 the
  // gold chance stays at 0.0015 from row -30 to row -5000, while the teleport chance climbs from
  // 0.002 to 0.02 and then holds.
  const Case cases[] = {
      {2, -1, 0.006f, 0.003f, 0.005f, 0.01f},
      {40, -5, 0.0015f, 0.00075f, 0.00125f, 0.0025f},
      {64, -5, 0.0009375f, 0.00046875f, 0.00078125f, 0.0015625f},
      {-19, -10, 0.006f, 0.003f, 0.005f, 0.01f},
      {19, -29, 0.012f, 0.003f, 0.005f, 0.01f},  // depth factor 2 from row -25
      {20, -10, 0.003f, 0.0015f, 0.0025f, 0.005f},
      {-20, -10, 0.003f, 0.0015f, 0.0025f, 0.005f},
      {0, -30, 0.002f, 0.0015f, 0.0025f, 0.005f},
      {0, -100, 0.005f, 0.0015f, 0.0025f, 0.005f},
      {0, -500, 0.02f, 0.0015f, 0.0025f, 0.005f},
      {0, -5000, 0.02f, 0.0015f, 0.0025f, 0.005f},
      {-40, -5000, 0.01f, 0.00075f, 0.00125f, 0.0025f},
  };
  // The margin of a thousandth keeps float rounding from deciding a case: for 0.003 the draws are
  // about 0.002997 and 0.003003.
  const float lo = 0.999f, hi = 1.001f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const std::vector<int> soil = {kNoStone, kNoMineral};
    // The 5 answers the draw between plain and gold teleport stone; any hit on the first float
    // needs it.
    EXPECT_EQ(Gen(c.x, c.y, {kNoStone, kNoMineral, 5}, {c.teleport * lo}).GetCellSubType(),
              CST::TeleportStone);
    // One script tests two edges: the first draw just misses the teleport chance and the second
    // just hits the gold one.
    EXPECT_EQ(Gen(c.x, c.y, soil, {c.teleport * hi, c.gold * lo}).GetCellSubType(), CST::GoldKey);
    EXPECT_EQ(Gen(c.x, c.y, soil, {1, c.gold * hi, c.gold * lo}).GetCellSubType(), CST::GoldChest);
    EXPECT_EQ(Gen(c.x, c.y, soil, {1, 1, c.gold * hi, c.silver * lo}).GetCellSubType(), CST::SilverKey);
    EXPECT_EQ(Gen(c.x, c.y, soil, {1, 1, 1, c.silver * hi, c.silver * lo}).GetCellSubType(),
              CST::SilverChest);
    EXPECT_EQ(Gen(c.x, c.y, soil, {1, 1, 1, 1, c.silver * hi, c.coin * lo}).GetCellSubType(), CST::CoinBag);
    EXPECT_EQ(Gen(c.x, c.y, soil, {1, 1, 1, 1, 1, c.coin * hi}).GetCellSubType(), CST::None);
  }
}

TEST_F(TerrainTest, NewCellBelongsToTheParcelAndMarksNothing) {
  const CellInfo ci = Gen(4, -3, {kNoStone, kNoMineral}, kNoItem);
  EXPECT_EQ(ci.GetParcel(), &parcel);
  EXPECT_FALSE(parcel.bTempFileDirty);
  // Called directly because Gen passes the fixture's parcel. Row 0 draws nothing, so it needs no
  // script.
  EXPECT_EQ(CellInfo::GetRandomCell(0, 0, nullptr).GetParcel(), nullptr);
}

TEST_F(TerrainTest, FarCoordinatesDoNotOverflow) {
  // Far beyond any real play; the sanitizer build fails on a signed overflow.
  const CellInfo ci = Gen(INT32_MIN, INT32_MIN, {0});
  EXPECT_TRUE(ci.IsStone());
  EXPECT_GT(ci.GetHealthMax(), 1e9f);
  EXPECT_EQ(Gen(INT32_MAX, 0, {}).GetCellType(), CT::Grass);
}

// A block of terrain as text, one letter per cell, so two worlds compare at a glance.
std::string Region(Random& r) {
  // Cells share one stream of draws and use differing numbers of them, so the loop order is part
  // of the result: visiting columns first would give another world from the same seed.
  Services::random = &r;
  std::string out;
  for (int y = 0; y >= -60; --y) {
    for (int x = -30; x <= 30; ++x) {
      const CellInfo ci = CellInfo::GetRandomCell(x, y, nullptr);
      out += std::to_string(static_cast<int>(ci.GetCellType())) + ":" +
             std::to_string(static_cast<int>(ci.GetCellSubType())) + (ci.IsRevealed() ? "r " : " ");
    }
    out += '\n';
  }
  Services::random = nullptr;
  return out;
}

TEST(TerrainSeedTest, SameSeedGivesTheSameWorld) {
  // Equal seeds need two objects, since a second pass over the first would continue its stream
  // instead of restarting it.
  Random a(1234), b(1234), c(1235);
  const std::string first = Region(a);
  EXPECT_EQ(first, Region(b));
  EXPECT_NE(first, Region(c));
}

TEST(TerrainSeedTest, MixOfASeededWorld) {
  Random r(42);
  Services::random = &r;
  int stone0 = 0, stone1 = 0, minerals = 0, soil = 0, items = 0;
  // Starting at row -10 leaves out the fixed start cells and the rows where the column changes the
  // stone threshold.
  for (int y = -10; y >= -200; --y) {
    for (int x = -50; x <= 50; ++x) {
      const CellInfo ci = CellInfo::GetRandomCell(x, y, nullptr);
      if (ci.IsStone() || ci.IsMineral()) {
        ASSERT_EQ(ci.GetCellSubType(), CST::None) << x << "," << y;
      } else {
        ASSERT_EQ(ci.GetCellType(), CT::Dirt_0) << x << "," << y;
      }
      stone0 += ci.GetCellType() == CT::Stone_0;
      stone1 += ci.GetCellType() == CT::Stone_1;
      minerals += ci.IsMineral();
      soil += ci.GetCellType() == CT::Dirt_0;
      items += ci.GetCellSubType() != CST::None;
    }
  }
  Services::random = nullptr;
  const int cells = 191 * 101;
  // Stone threshold 20..29 here: about a quarter of the cells, split evenly between the looks.
  EXPECT_NEAR(static_cast<double>(stone0 + stone1) / cells, 0.245, 0.02);
  EXPECT_NEAR(static_cast<double>(stone0) / (stone0 + stone1), 0.5, 0.03);
  // Minerals are rolled only after stone has missed, so the share is taken of the cells that are
  // not stone: 8 rolls in 100.
  EXPECT_NEAR(static_cast<double>(minerals) / (cells - stone0 - stone1), 0.08, 0.01);
  EXPECT_GT(items, 0);
  // The six chances add up to little: at row -29 near the centre, 0.012 + 2 * 0.003 + 2 * 0.005 +
  // 0.01 = 0.038, below one in twenty.
  EXPECT_LT(items, soil / 20);
}

}  // namespace
}  // namespace underdig
