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

// The ore's pixels inside its rim: the mask shrunk by one pixel, so the
// shaded socket around every ore does not count as its colour.
std::vector<bool> OreCore(const Art& art, const engine::Sprite& mineral) {
  const std::vector<bool> mask = OreMask(art, mineral);
  const int w = mineral.w, h = mineral.h;
  auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && mask[y * w + x]; };
  std::vector<bool> core(mask.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      core[y * w + x] = in(x, y) && in(x - 1, y) && in(x + 1, y) && in(x, y - 1) && in(x, y + 1);
  return core;
}

// Colour signature of the ore: mean red, green, blue and mean chroma, so that
// a many-coloured ore does not pass for a grey one of the same mean.
std::array<double, 4> OreColor(const Art& art, const engine::Sprite& mineral) {
  const engine::Image ore = art.Cut(mineral);
  const std::vector<bool> mask = OreCore(art, mineral);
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

TEST(Art, PagesArePowersOfTwoAndTheLastNoTallerThanItsSprites) {
  // Texture coordinates then scale exactly, and no empty rows are uploaded.
  const Art& art = Art::Shared();
  auto powerOfTwo = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
  for (const engine::Image& page : art.Pages())
    EXPECT_TRUE(powerOfTwo(page.width) && powerOfTwo(page.height)) << page.width << "x" << page.height;
  const int last = static_cast<int>(art.Pages().size()) - 1;
  int bottom = 0;
  for (const engine::Sprite* s : art.All())
    if (s->texture == last) bottom = std::max(bottom, s->y + s->h);
  EXPECT_GT(bottom, art.Pages()[last].height / 2);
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

// What a player sees of the atlas: regressions here are visible in play.

float Luma(std::uint32_t p) {
  return 0.299f * (p >> 24) + 0.587f * ((p >> 16) & 0xff) + 0.114f * ((p >> 8) & 0xff);
}

float MeanLuma(const engine::Image& img, const std::vector<bool>* mask = nullptr) {
  double sum = 0;
  int n = 0;
  for (size_t i = 0; i < img.pixels.size(); ++i) {
    if (mask && !(*mask)[i]) continue;
    sum += Luma(img.pixels[i]);
    ++n;
  }
  return n ? static_cast<float>(sum / n) : 0.0f;
}

std::vector<bool> Differs(const engine::Image& a, const engine::Image& b) {
  std::vector<bool> mask(a.pixels.size());
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = a.pixels[i] != b.pixels[i];
  return mask;
}

std::vector<bool> Opaque(const engine::Image& img) {
  std::vector<bool> mask(img.pixels.size());
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = Alpha(img.pixels[i]) > 0;
  return mask;
}

// Intersection over union of two silhouettes.
double Overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
  int both = 0, either = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    both += a[i] && b[i];
    either += a[i] || b[i];
  }
  return either ? static_cast<double>(both) / either : 1.0;
}

// Mean grey difference of two pictures over their common silhouette,
// transparent pixels counting as black.
double GreyDistance(const engine::Image& a, const engine::Image& b) {
  double sum = 0;
  int n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    if (!Alpha(a.pixels[i]) && !Alpha(b.pixels[i])) continue;
    const float la = Alpha(a.pixels[i]) ? Luma(a.pixels[i]) : 0,
                lb = Alpha(b.pixels[i]) ? Luma(b.pixels[i]) : 0;
    sum += std::fabs(la - lb);
    ++n;
  }
  return n ? sum / n : 0;
}

TEST(ArtLooks, EveryMineralStandsOutFromTheSoilOfEveryBand) {
  const Art& art = Art::Shared();
  ASSERT_EQ(art.Bands().size(), static_cast<size_t>(Art::kSoilBands));
  for (int b = 0; b < Art::kSoilBands; ++b) {
    const Art::BandLooks& band = art.Bands()[b];
    ASSERT_EQ(band.minerals.size(), static_cast<size_t>(CellInfo::MineralCount));
    const engine::Image soil = art.Cut(*band.soil[0]);
    const float soilLuma = MeanLuma(soil);
    for (const engine::Sprite* m : band.minerals) {
      const engine::Image ore = art.Cut(*m);
      const std::vector<bool> mask = Differs(ore, soil);
      EXPECT_GT(std::fabs(MeanLuma(ore, &mask) - soilLuma), 25.0f) << m->name << " on " << band.soil[0]->name;
    }
  }
}

TEST(ArtLooks, MineralSilhouettesAreDistinct) {
  const Art& art = Art::Shared();
  // The ore itself is what stays the same on two different soils: the socket
  // shading around it follows the soil.
  const Art::BandLooks &top = art.Bands().front(), &other = art.Bands()[3];
  const engine::Image soil = art.Cut(*top.soil[0]);
  std::vector<std::vector<bool>> shapes;
  for (size_t m = 0; m < top.minerals.size(); ++m) {
    const engine::Image a = art.Cut(*top.minerals[m]), b = art.Cut(*other.minerals[m]);
    std::vector<bool> shape(a.pixels.size());
    for (size_t i = 0; i < shape.size(); ++i)
      shape[i] = a.pixels[i] == b.pixels[i] && a.pixels[i] != soil.pixels[i];
    shapes.push_back(shape);
  }
  for (size_t i = 0; i < shapes.size(); ++i)
    for (size_t j = i + 1; j < shapes.size(); ++j)
      EXPECT_LT(Overlap(shapes[i], shapes[j]), 0.7)
          << top.minerals[i]->name << " / " << top.minerals[j]->name;
}

TEST(ArtLooks, ChestsAndTeleportStonesDifferInShapeAndInGrey) {
  const Art& art = Art::Shared();
  const std::pair<const char*, const char*> pairs[] = {{"spriteGoldChest", "spriteSilverChest"},
                                                       {"spriteTeleportStone", "spriteTeleportStoneGold"}};
  for (const auto& [first, second] : pairs) {
    SCOPED_TRACE(std::string(first) + " / " + second);
    const engine::Image a = art.Cut(*art.Get(first)), b = art.Cut(*art.Get(second));
    EXPECT_LT(Overlap(Opaque(a), Opaque(b)), 0.75);
    EXPECT_GT(GreyDistance(a, b), 30.0);
  }
}

TEST(ArtLooks, EveryCrackStageShowsOnEverySoil) {
  const Art& art = Art::Shared();
  for (const Art::BandLooks& band : art.Bands()) {
    const engine::Image soil = art.Cut(*band.soil[0]);
    int previous = 0;
    for (const engine::Sprite* crack : art.Cracks()) {
      const engine::Image over = art.Cut(*crack);
      // Pixels whose brightness changes by a step a player sees at a glance.
      int seen = 0;
      for (size_t i = 0; i < soil.pixels.size(); ++i) {
        const float a = Alpha(over.pixels[i]) / 255.0f;
        const float blended = Luma(soil.pixels[i]) * (1 - a) + Luma(over.pixels[i]) * a;
        seen += std::fabs(blended - Luma(soil.pixels[i])) > 30.0f;
      }
      EXPECT_GE(seen, 16) << crack->name << " on " << band.soil[0]->name;
      EXPECT_GT(seen, previous) << crack->name << " on " << band.soil[0]->name;
      previous = seen;
    }
  }
}

TEST(ArtLooks, OpenSeenAndUnknownGroundReadApart) {
  const Art& art = Art::Shared();
  const engine::Image plainUnknown = art.Cut(*art.Get("spriteUnknown"));
  // Unknown ground is plain: one colour, no pattern to read as a lattice.
  for (std::uint32_t p : plainUnknown.pixels) ASSERT_EQ(p, plainUnknown.pixels[0]);
  for (const Art::BandLooks& band : art.Bands()) {
    SCOPED_TRACE(band.soil[0]->name);
    ASSERT_EQ(band.tunnel.size(), static_cast<size_t>(Art::kSideMasks + 4));
    ASSERT_EQ(band.unknown.size(), static_cast<size_t>(2 * Art::kSideMasks));
    const float soil = MeanLuma(art.Cut(*band.soil[0]));
    const float tunnel = MeanLuma(art.Cut(*band.tunnel[0]));
    const float unknown = MeanLuma(art.Cut(*band.unknown[0]));
    // A dug tunnel is darker than soil but clearly lighter than the unknown.
    EXPECT_LT(tunnel, soil - 15.0f);
    EXPECT_GT(tunnel, unknown + 15.0f);
    // Beside a seen cell the unknown lifts towards it: a soft edge, not a step.
    const engine::Image fringe = art.Cut(*band.unknown[1]);  // seen on the left
    EXPECT_GT(Luma(fringe.At(0, 8)), Luma(fringe.At(6, 8)) + 8.0f);
    EXPECT_GT(Luma(fringe.At(2, 8)), Luma(fringe.At(15, 8)));
    EXPECT_EQ(fringe.At(15, 8), plainUnknown.At(15, 8));
    // Seen only beyond the top left corner: lifted there, plain elsewhere.
    const engine::Image corner = art.Cut(*band.unknown[Art::kSideMasks + 1]);
    EXPECT_GT(Luma(corner.At(0, 0)), Luma(corner.At(8, 8)) + 8.0f);
    EXPECT_EQ(corner.At(0, 15), plainUnknown.At(0, 15));
    EXPECT_EQ(corner.At(15, 0), plainUnknown.At(15, 0));
    // A solid cell above a tunnel casts a shadow into it.
    const engine::Image roofed = art.Cut(*band.tunnel[2]), open = art.Cut(*band.tunnel[0]);
    float roofedTop = 0, openTop = 0;
    for (int x = 0; x < 16; ++x) {
      roofedTop += Luma(roofed.At(x, 1));
      openTop += Luma(open.At(x, 1));
    }
    EXPECT_LT(roofedTop, openTop * 0.8f);
    // A solid cell beyond the top left corner shades only that corner.
    const engine::Image cornered = art.Cut(*band.tunnel[Art::kSideMasks]);
    EXPECT_LT(Luma(cornered.At(1, 1)), Luma(open.At(1, 1)) * 0.8f);
    EXPECT_EQ(cornered.At(8, 1), open.At(8, 1));
    EXPECT_EQ(cornered.At(1, 8), open.At(1, 8));
  }
}

TEST(ArtLooks, TheDeepLooksNothingLikeTheTop) {
  const Art& art = Art::Shared();
  auto meanColour = [&](const engine::Sprite& s) {
    const engine::Image img = art.Cut(s);
    std::array<double, 3> c{0, 0, 0};
    for (std::uint32_t p : img.pixels)
      for (int k = 0; k < 3; ++k) c[k] += (p >> (24 - 8 * k)) & 0xff;
    for (double& v : c) v /= img.pixels.size();
    return c;
  };
  // Each band's soil differs in colour from the band above it, and the
  // deepest from the top by far.
  for (size_t b = 1; b < art.Bands().size(); ++b) {
    const auto a = meanColour(*art.Bands()[b - 1].soil[0]), c = meanColour(*art.Bands()[b].soil[0]);
    const double d = std::hypot(a[0] - c[0], a[1] - c[1], a[2] - c[2]);
    EXPECT_GT(d, 15.0) << art.Bands()[b].soil[0]->name;
  }
  const auto top = meanColour(*art.Bands().front().soil[0]), deep = meanColour(*art.Bands().back().soil[0]);
  EXPECT_GT(std::hypot(top[0] - deep[0], top[1] - deep[1], top[2] - deep[2]), 25.0);
  // The variants of a band are not one picture repeated.
  for (const Art::BandLooks& band : art.Bands())
    for (size_t v = 1; v < band.soil.size(); ++v)
      EXPECT_NE(art.Cut(*band.soil[v]).pixels, art.Cut(*band.soil[0]).pixels) << band.soil[v]->name;
}

}  // namespace
}  // namespace underdig
