#include "world/cell_look.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/engine/sprite.h"
#include "world/cell_info.h"

namespace underdig {
namespace {

using Types = CellInfo::CellTypes;

TEST(CellLookTest, BandsFollowTheDepthAndBlendAtTheirBorders) {
  struct Case {
    int y, band;
  } cases[] = {{0, 0},   {-1, 0},   {-27, 0},  {-33, 1},  {-86, 1},
               {-94, 2}, {-200, 3}, {-300, 4}, {-500, 5}, {-5000, 5}};
  for (const Case& c : cases)
    for (int x : {-40, 0, 7, 123}) EXPECT_EQ(CellLook::BandOf(x, c.y), c.band) << x << ", " << c.y;
  // Inside the blend both bands show, the deeper one more the deeper the row.
  int previous = -1;
  for (int y = -28; y >= -32; --y) {
    int deeper = 0;
    for (int x = 0; x < 600; ++x) {
      const int b = CellLook::BandOf(x, y);
      ASSERT_TRUE(b == 0 || b == 1);
      deeper += b;
    }
    EXPECT_GT(deeper, previous) << y;
    EXPECT_GT(deeper, 0) << y;
    EXPECT_LT(deeper, 600) << y;
    previous = deeper;
  }
  // The same cell always lands in the same band.
  EXPECT_EQ(CellLook::BandOf(11, -30), CellLook::BandOf(11, -30));
}

class CellLookChoiceTest : public ::testing::Test {
 protected:
  CellLookChoiceTest() {
    for (int b = 0; b < CellLook::kBands; ++b) {
      CellLook::Band band;
      for (auto* list : {&band.soil, &band.decor, &band.stone, &band.minerals, &band.tunnel, &band.unknown}) {
        const size_t n = list == &band.soil       ? 4
                         : list == &band.decor    ? 3
                         : list == &band.stone    ? 2
                         : list == &band.minerals ? 18
                         : list == &band.unknown  ? 2 * CellLook::kMasks
                         : list == &band.tunnel   ? CellLook::kMasks + 4
                                                  : CellLook::kMasks;
        for (size_t i = 0; i < n; ++i) list->push_back(&pool[next++]);
      }
      look.bands.push_back(band);
    }
    for (int m = 0; m < CellLook::kMasks; ++m) look.grassTunnel.push_back(&pool[next++]);
  }
  CellInfo Cell(Types t, bool revealed) {
    CellInfo ci;
    ci.SetCellType(t, false);
    ci.SetRevealed(revealed, false);
    return ci;
  }
  engine::Sprite pool[2000];
  int next = 0;
  CellLook look;
};

TEST_F(CellLookChoiceTest, EachMaterialPicksFromItsOwnLooks) {
  const CellLook::Band& top = look.bands[0];
  const CellLook::Band& deep = look.bands[5];
  EXPECT_EQ(look.Choose(Cell(Types::Dirt_Bg, true), 3, -5, 2, 15).sprite, top.tunnel[2]);
  EXPECT_EQ(look.Choose(Cell(Types::Dirt_Bg, true), 3, -500, 13, 15).sprite, deep.tunnel[13]);
  // Open above and left, a solid corner between: the corner-shadowed tunnel, by the right and bottom.
  const int right = CellLook::kRight, bottom = CellLook::kBottom;
  EXPECT_EQ(look.Choose(Cell(Types::Dirt_Bg, true), 3, -5, right | bottom, 15, 15, CellLook::kTopLeft).sprite,
            top.tunnel[16 + 3]);
  EXPECT_EQ(look.Choose(Cell(Types::Dirt_Bg, true), 3, -5, bottom, 15, 15, CellLook::kTopLeft).sprite,
            top.tunnel[16 + 2]);
  // A solid top wins: the corner is in its shadow anyway.
  EXPECT_EQ(look.Choose(Cell(Types::Dirt_Bg, true), 3, -5, CellLook::kTop, 15, 15, CellLook::kTopLeft).sprite,
            top.tunnel[CellLook::kTop]);
  EXPECT_EQ(look.Choose(Cell(Types::GrassBg, true), 3, 0, 5, 15).sprite, look.grassTunnel[5]);
  EXPECT_EQ(look.Choose(Cell(Types::Stone_1, true), 3, -500, 0, 15).sprite, deep.stone[1]);
  EXPECT_EQ(look.Choose(Cell(Types::Ruby, true), 3, -500, 0, 15).sprite, deep.minerals[12]);
  EXPECT_EQ(look.Choose(Cell(Types::Dirt_2, true), 3, -5, 0, 15).sprite, top.decor[1]);
  // Unseen ground shows the unknown look, whatever lies there, by its seen neighbours.
  EXPECT_EQ(look.Choose(Cell(Types::Gold, false), 3, -500, 15, 9).sprite, deep.unknown[9]);
  // Seen only beyond corners: the corner looks; a seen side wins over corners.
  EXPECT_EQ(look.Choose(Cell(Types::Gold, false), 3, -500, 15, 0, 5).sprite, deep.unknown[16 + 5]);
  EXPECT_EQ(look.Choose(Cell(Types::Gold, false), 3, -500, 15, 2, 5).sprite, deep.unknown[2]);
  // Grass keeps its own picture.
  EXPECT_EQ(look.Choose(Cell(Types::Grass, true), 3, 0, 0, 15).sprite, nullptr);
  // No looks set: the record's own picture.
  const CellLook bare;
  EXPECT_EQ(bare.Choose(Cell(Types::Dirt_0, true), 3, -5, 0, 15).sprite, nullptr);
}

TEST_F(CellLookChoiceTest, SoilVariesByPositionButNotFromFrameToFrame) {
  const CellLook::Band& top = look.bands[0];
  std::set<const engine::Sprite*> seen;
  int flipped = 0, decorated = 0;
  for (int x = 0; x < 20; ++x)
    for (int y = -2; y > -12; --y) {
      const CellLook::Look a = look.Choose(Cell(Types::Dirt_0, true), x, y, 0, 15);
      const CellLook::Look b = look.Choose(Cell(Types::Dirt_0, true), x, y, 0, 15);
      EXPECT_EQ(a.sprite, b.sprite);
      EXPECT_EQ(a.flipX, b.flipX);
      seen.insert(a.sprite);
      flipped += a.flipX;
      const bool isDecor = std::find(top.decor.begin(), top.decor.end(), a.sprite) != top.decor.end();
      decorated += isDecor;
      EXPECT_TRUE(isDecor || std::find(top.soil.begin(), top.soil.end(), a.sprite) != top.soil.end());
    }
  EXPECT_EQ(seen.size(), top.soil.size() + top.decor.size());
  // About half mirrored; decoration sprinkled, not the rule.
  EXPECT_GT(flipped, 50);
  EXPECT_LT(flipped, 150);
  EXPECT_GT(decorated, 5);
  EXPECT_LT(decorated, 50);
}

}  // namespace
}  // namespace underdig
