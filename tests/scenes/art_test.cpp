#include "scenes/art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/log.h"
#include "world/cell_info.h"

namespace underdig {
namespace {

int Alpha(std::uint32_t p) { return static_cast<int>(p & 0xff); }

// Pixels of a mineral picture that are not plain soil: the ore's shape.
std::vector<bool> OreMask(const Art& art, const engine::Sprite& mineral) {
  const engine::Image ore = art.Cut(mineral), soil = art.Cut(*art.Get("spriteDirt_0"));
  std::vector<bool> mask(ore.pixels.size());
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = ore.pixels[i] != soil.pixels[i];
  return mask;
}

// Colour signature of the ore: mean red, green, blue and mean chroma, so that
// a many-coloured ore does not pass for a grey one of the same mean.
std::array<double, 4> OreColor(const Art& art, const engine::Sprite& mineral) {
  const engine::Image ore = art.Cut(mineral);
  const std::vector<bool> mask = OreMask(art, mineral);
  std::array<double, 4> sum{0, 0, 0, 0};
  int n = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    if (!mask[i]) continue;
    const std::uint32_t p = ore.pixels[i];
    const int r = p >> 24, g = (p >> 16) & 0xff, b = (p >> 8) & 0xff;
    sum[0] += r;
    sum[1] += g;
    sum[2] += b;
    sum[3] += std::max({r, g, b}) - std::min({r, g, b});
    ++n;
  }
  for (double& c : sum) c /= std::max(n, 1);
  return sum;
}

TEST(Art, EveryNamedPictureExistsWithItsSize) {
  const Art& art = Art::Shared();
  std::vector<std::string> cells = Art::CellMaterialNames();
  cells.push_back("spriteUnknown");
  for (int i = 0; i < 4; ++i) cells.push_back("spriteCrack_" + std::to_string(i));
  for (const std::string& n : Art::SubItemNames()) cells.push_back(n);
  cells.push_back("spriteBombExplode");
  cells.push_back("spriteCellSelected");
  for (const std::string& name : cells) {
    SCOPED_TRACE(name);
    const engine::Sprite* s = art.Get(name);
    ASSERT_NE(s, nullptr);
    // A cell picture centred on its object covers exactly one world unit.
    EXPECT_EQ(s->w, 16);
    EXPECT_EQ(s->h, 16);
    EXPECT_FLOAT_EQ(s->w / s->pixelsPerUnit, 1.0f);
    EXPECT_FLOAT_EQ(s->pivotX, 0.5f);
    EXPECT_FLOAT_EQ(s->pivotY, 0.5f);
  }
  for (const std::string& name : Art::IconNames()) EXPECT_TRUE(art.Has(name)) << name;

  EXPECT_EQ(art.CellMaterials().size(), 27u);
  EXPECT_EQ(art.Minerals().size(), static_cast<size_t>(CellInfo::MineralCount));
  EXPECT_EQ(art.Minerals()[0], art.Get("spriteCoal"));
  EXPECT_EQ(art.Minerals()[17], art.Get("spriteSpectralite"));
  ASSERT_EQ(art.SubItems().size(), 13u);
  EXPECT_EQ(art.SubItems()[static_cast<int>(CellInfo::CellSubTypes::TubeRB)], art.Get("spriteTubeRB"));
  EXPECT_EQ(art.SubItems()[static_cast<int>(CellInfo::CellSubTypes::CoinBag)], art.Get("spriteCoinBag"));
  EXPECT_EQ(art.Cracks().size(), 4u);

  const engine::Sprite* sky = art.Get("spriteSky");
  ASSERT_NE(sky, nullptr);
  EXPECT_FLOAT_EQ(sky->w / sky->pixelsPerUnit, Art::kSkyWidth);
}

TEST(Art, UnknownNameWarnsAndGivesNothing) {
  std::vector<std::string> lines;
  Log::SetSink([&](Log::Level level, std::string_view line) {
    if (level == Log::Level::Warning) lines.emplace_back(line);
  });
  EXPECT_EQ(Art::Shared().Get("spriteNoSuchThing"), nullptr);
  Log::SetSink({});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("spriteNoSuchThing"), std::string::npos);
}

TEST(Art, SpritesLieInsideTheirPagesWithoutOverlap) {
  const Art& art = Art::Shared();
  std::set<std::string> names;
  for (const engine::Sprite* a : art.All()) {
    EXPECT_TRUE(names.insert(a->name).second) << "duplicate " << a->name;
    ASSERT_GE(a->texture, 0);
    ASSERT_LT(a->texture, static_cast<int>(art.Pages().size()));
    const engine::Image& page = art.Pages()[a->texture];
    EXPECT_TRUE(a->x >= 0 && a->y >= 0 && a->x + a->w <= page.width && a->y + a->h <= page.height) << a->name;
    for (const engine::Sprite* b : art.All()) {
      if (a == b || a->texture != b->texture) continue;
      const bool apart =
          a->x + a->w <= b->x || b->x + b->w <= a->x || a->y + a->h <= b->y || b->y + b->h <= a->y;
      EXPECT_TRUE(apart) << a->name << " overlaps " << b->name;
    }
  }
}

TEST(Art, BuildsAreIdentical) {
  const Art first, second;
  ASSERT_EQ(first.Pages().size(), second.Pages().size());
  for (size_t p = 0; p < first.Pages().size(); ++p)
    EXPECT_EQ(first.Pages()[p].pixels, second.Pages()[p].pixels);
  ASSERT_EQ(first.All().size(), second.All().size());
  for (size_t i = 0; i < first.All().size(); ++i) {
    const engine::Sprite &a = *first.All()[i], &b = *second.All()[i];
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(std::tie(a.texture, a.x, a.y, a.w, a.h), std::tie(b.texture, b.x, b.y, b.w, b.h));
  }
}

TEST(Art, MineralsDifferPairwiseInColourAndShape) {
  const Art& art = Art::Shared();
  const auto& minerals = art.Minerals();
  for (size_t i = 0; i < minerals.size(); ++i)
    for (size_t j = i + 1; j < minerals.size(); ++j) {
      SCOPED_TRACE(minerals[i]->name + " / " + minerals[j]->name);
      EXPECT_NE(OreMask(art, *minerals[i]), OreMask(art, *minerals[j]));
      const auto a = OreColor(art, *minerals[i]), b = OreColor(art, *minerals[j]);
      double d2 = 0;
      for (size_t k = 0; k < a.size(); ++k) d2 += (a[k] - b[k]) * (a[k] - b[k]);
      const double d = std::sqrt(d2);
      EXPECT_GT(d, 30.0);
    }
}

TEST(Art, SkyJoinsLeftToRight) {
  const Art& art = Art::Shared();
  const engine::Image sky = art.Cut(*art.Get("spriteSky"));
  // The step from the last column to the first must be no rougher than the
  // steps between neighbouring columns inside the tile.
  auto columnDiff = [&](int a, int b) {
    long d = 0;
    for (int y = 0; y < sky.height; ++y) {
      const std::uint32_t p = sky.At(a, y), q = sky.At(b, y);
      for (int shift = 8; shift <= 24; shift += 8)
        d += std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((q >> shift) & 0xff));
    }
    return d;
  };
  long worstInside = 0;
  for (int x = 0; x + 1 < sky.width; ++x) worstInside = std::max(worstInside, columnDiff(x, x + 1));
  EXPECT_LE(columnDiff(sky.width - 1, 0), worstInside);
  for (std::uint32_t p : sky.pixels) ASSERT_EQ(Alpha(p), 255) << "the sky must be opaque";
  // The camera clears to the top colour, so the sky must end in it.
  for (int x = 0; x < sky.width; ++x) ASSERT_EQ(sky.At(x, 0), Art::kSkyTopRgba) << x;
}

TEST(Art, RobotListsMatchAndStandOnTheGrass) {
  const Art& art = Art::Shared();
  const size_t n = art.RobotDriveSide().size();
  EXPECT_GE(n, 3u);
  EXPECT_EQ(art.RobotDrive().size(), n);
  EXPECT_EQ(art.RobotDig().size(), n);
  EXPECT_EQ(art.RobotDigSide().size(), n);
  for (const auto* list : {&art.RobotDriveSide(), &art.RobotDigSide()})
    for (const engine::Sprite* s : *list) {
      // On the surface the robot's object stands at kGroundY: its lowest pixel
      // must end on the grass top, neither floating nor sunk.
      const engine::Image img = art.Cut(*s);
      int lowest = -1;
      for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
          if (Alpha(img.At(x, y))) lowest = y;
      const float bottom =
          Art::kGroundY - s->pivotY * s->h / s->pixelsPerUnit + (s->h - 1 - lowest) / s->pixelsPerUnit;
      EXPECT_NEAR(bottom, Art::kGrassTopY, 0.5f / s->pixelsPerUnit) << s->name;
    }
  // Consecutive frames differ, or nothing would move.
  for (const auto* list : {&art.RobotDriveSide(), &art.RobotDrive(), &art.RobotDig(), &art.RobotDigSide()})
    for (size_t f = 0; f < n; ++f)
      EXPECT_NE(art.Cut(*(*list)[f]).pixels, art.Cut(*(*list)[(f + 1) % n]).pixels) << (*list)[f]->name;
}

TEST(Art, BuildingsSpanTheirRangesAndStandOnTheGrass) {
  const Art& art = Art::Shared();
  for (const Art::Building& b : Art::kBuildings) {
    SCOPED_TRACE(b.name);
    const engine::Sprite* s = art.Get(b.name);
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->w / s->pixelsPerUnit, b.xMax - b.xMin, 1.0f / s->pixelsPerUnit);
    EXPECT_NEAR(Art::kGroundY - s->pivotY * s->h / s->pixelsPerUnit, Art::kGrassTopY, 1e-4f);
    // Short enough to be seen whole by the play camera (half height 2) at the robot.
    EXPECT_LE(Art::kGrassTopY + s->h / s->pixelsPerUnit, Art::kGroundY + 2.0f);
  }
}

TEST(Art, TubeOpeningsMatchTheTubeRules) {
  using ST = CellInfo::CellSubTypes;
  const Art& art = Art::Shared();
  for (ST t : {ST::TubeLR, ST::TubeTB, ST::TubeTR, ST::TubeRB, ST::TubeBL, ST::TubeLT}) {
    const engine::Image img = art.Cut(*art.SubItems()[static_cast<int>(t)]);
    SCOPED_TRACE(CellInfo::ToString(t));
    // The middle of each edge is covered exactly when the tube opens there.
    EXPECT_EQ(Alpha(img.At(0, 7)) > 0, CellInfo::IsLeftExists(t));
    EXPECT_EQ(Alpha(img.At(15, 8)) > 0, CellInfo::IsRightExists(t));
    EXPECT_EQ(Alpha(img.At(7, 0)) > 0, CellInfo::IsTopExists(t));
    EXPECT_EQ(Alpha(img.At(8, 15)) > 0, CellInfo::IsBottomExists(t));
  }
}

TEST(Art, CracksGrowAndLeaveTheRestClear) {
  const Art& art = Art::Shared();
  int previous = 0;
  for (const engine::Sprite* s : art.Cracks()) {
    const engine::Image img = art.Cut(*s);
    int covered = 0;
    for (std::uint32_t p : img.pixels) covered += Alpha(p) > 0;
    EXPECT_GT(covered, previous) << s->name;
    EXPECT_LT(covered, 16 * 16 / 2) << s->name;
    previous = covered;
  }
}

}  // namespace
}  // namespace underdig
