#include "scenes/art_cells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "scenes/art_draw.h"

namespace underdig::art {

namespace {

constexpr float kTwoPi = 6.2831853f;

// One depth band of the underground. Every band's soil keeps about the same
// brightness, so that ore and cracks read the same way at every depth; the
// bands differ in hue and texture.
struct Band {
  Px dark, mid, light;
  enum Style { Grain, Strata, Silt, Shale, Mottled, Basalt } style;
  std::uint32_t seed;
};

constexpr Band kBands[kSoilBands] = {
    {Rgb(74, 46, 28), Rgb(104, 68, 40), Rgb(128, 88, 52), Band::Grain, 11},     // topsoil
    {Rgb(92, 44, 30), Rgb(124, 62, 40), Rgb(152, 86, 58), Band::Strata, 211},   // red clay
    {Rgb(64, 56, 34), Rgb(90, 78, 48), Rgb(118, 104, 68), Band::Silt, 311},     // ochre silt
    {Rgb(50, 54, 66), Rgb(72, 78, 92), Rgb(98, 106, 122), Band::Shale, 411},    // blue shale
    {Rgb(60, 44, 68), Rgb(86, 64, 96), Rgb(112, 88, 122), Band::Mottled, 511},  // violet deep rock
    {Rgb(40, 60, 60), Rgb(60, 86, 84), Rgb(84, 114, 108), Band::Basalt,
     611},  // green-black basalt with embers
};

const Band& BandAt(int band) { return kBands[std::clamp(band, 0, kSoilBands - 1)]; }

// 4 x 4 ordered dither threshold in [0, 1).
float Bayer(int x, int y) {
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (m[y & 3][x & 3] + 0.5f) / 16.0f;
}

// Smooth noise that repeats every 16 pixels both ways, from a 4 x 4 lattice.
float TileNoise(int x, int y, std::uint32_t seed) {
  auto at = [&](int i, int j) { return Noise01(i & 3, j & 3, seed); };
  const float fx = (x + 0.5f) / 4.0f - 0.5f, fy = (y + 0.5f) / 4.0f - 0.5f;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const float tx = fx - ix, ty = fy - iy;
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
  const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
  return top + (bottom - top) * sy;
}

Image Grain(std::uint32_t seed, Px dark, Px mid, Px light) {
  Image img(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const float n = Noise01(x, y, seed);
      img.At(x, y) = n < 0.22f ? dark : (n > 0.84f ? light : mid);
    }
  // A few pebbles, each a lit pixel over a shadow pixel.
  for (int k = 0; k < 4; ++k) {
    const int px = static_cast<int>(Hash(k, 1, seed) % 14) + 1,
              py = static_cast<int>(Hash(k, 2, seed) % 14) + 1;
    Set(img, px, py, light);
    Set(img, px + 1, py, Shade(light, 1.15f));
    Set(img, px, py + 1, dark);
    Set(img, px + 1, py + 1, dark);
  }
  return img;
}

// Layers run the same way in every picture of the band, so they join from
// cell to cell; only the grain between them changes.
void DrawStrata(Image& img, const Band& b) {
  for (int x = 0; x < 16; ++x) {
    const float u = kTwoPi * (x + 0.5f) / 16.0f;
    const int y1 = 4 + static_cast<int>(std::lround(1.3f * std::sin(u)));
    const int y2 = 11 + static_cast<int>(std::lround(std::sin(2 * u + 1.0f)));
    Set(img, x, y1, Mix(b.mid, b.light, 0.7f));
    Set(img, x, y1 + 1, Mix(b.mid, b.light, 0.35f));
    Set(img, x, y2, b.dark);
    Set(img, x, y2 + 1, Shade(b.dark, 0.85f));
  }
}

void DrawShale(Image& img, const Band& b, std::uint32_t seed) {
  // Slanted plates: a dark parting with a lit lip under it.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int v = (x + 2 * y + static_cast<int>(seed % 3)) & 7;
      if (v == 0)
        img.At(x, y) = Shade(b.dark, 0.85f);
      else if (v == 1 && Noise01(x, y, seed + 5) > 0.3f)
        img.At(x, y) = b.light;
    }
}

void DrawMottle(Image& img, const Band& b, std::uint32_t seed) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const float n = TileNoise(x, y, seed) + (Noise01(x, y, seed + 9) - 0.5f) * 0.25f;
      img.At(x, y) = n < 0.32f ? b.dark : (n > 0.7f ? b.light : b.mid);
    }
  // One glassy speck.
  const int sx = 2 + static_cast<int>(Hash(1, 2, seed) % 12),
            sy = 2 + static_cast<int>(Hash(3, 4, seed) % 12);
  Set(img, sx, sy, Rgb(196, 170, 226));
  Set(img, sx + 1, sy + 1, b.dark);
}

void DrawBasalt(Image& img, const Band& b, std::uint32_t seed) {
  // Faint cooling cracks between irregular cells of rock, wrapping round the
  // picture's edges; embers glow in a few of them.
  const Px joint = Mix(b.dark, b.mid, 0.2f), lip = Mix(b.mid, b.light, 0.35f);
  const Px ember = Rgb(214, 86, 34), emberDim = Rgb(150, 60, 34);
  float px[5], py[5];
  for (int k = 0; k < 5; ++k) {
    px[k] = Noise01(k, 1, seed) * 16;
    py[k] = Noise01(k, 2, seed) * 16;
  }
  auto gap = [&](int x, int y) {
    float d1 = 1e9f, d2 = 1e9f;
    for (int k = 0; k < 5; ++k) {
      float dx = std::fabs(x + 0.5f - px[k]), dy = std::fabs(y + 0.5f - py[k]);
      dx = std::min(dx, 16 - dx);
      dy = std::min(dy, 16 - dy);
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d < d1) {
        d2 = d1;
        d1 = d;
      } else if (d < d2) {
        d2 = d;
      }
    }
    return d2 - d1;
  };
  Image cracks(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (gap(x, y) < 0.55f) cracks.At(x, y) = joint;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (A(cracks.At(x, y))) {
        const bool hot = Hash(x, y, seed + 17) % 53 == 0;
        img.At(x, y) = hot ? ember : (Hash(x, y, seed + 18) % 31 == 0 ? emberDim : joint);
      } else if (A(cracks.At(x, (y + 15) & 15)) || A(cracks.At((x + 15) & 15, y))) {
        img.At(x, y) = lip;
      }
    }
}

// The stone colours of a band: grey, warmed or cooled a little by the soil.
struct StoneTones {
  Px dark, mid, light, ink;
};
StoneTones StoneOf(const Band& b) {
  return {Mix(kStoneDark, b.dark, 0.2f), Mix(kStoneMid, b.mid, 0.15f), Mix(kStoneLight, b.light, 0.1f),
          Mix(Rgb(36, 36, 42), b.dark, 0.3f)};
}

// True when pixel centre (x, y) lies inside the polygon.
bool InPolygon(const std::vector<std::array<float, 2>>& poly, float x, float y) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const float xi = poly[i][0], yi = poly[i][1], xj = poly[j][0], yj = poly[j][1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// Rock drawn over soil: dark rim where it meets the soil.
void PutRock(Image& img, const Image& rock, Px ink) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (!A(rock.At(x, y))) continue;
      const bool edge = x == 0 || y == 0 || x == 15 || y == 15 || !A(rock.At(x - 1, y)) ||
                        !A(rock.At(x + 1, y)) || !A(rock.At(x, y - 1)) || !A(rock.At(x, y + 1));
      img.At(x, y) = edge ? ink : rock.At(x, y);
    }
  // Contact shadow on the soil under and right of the rock.
  for (int y = 15; y >= 1; --y)
    for (int x = 15; x >= 1; --x)
      if (!A(rock.At(x, y)) && A(rock.At(x - 1, y - 1)) && !A(rock.At(x, y - 1)))
        img.At(x, y) = Shade(img.At(x, y), 0.7f);
}

Image Boulder(const Band& b, std::uint32_t seed) {
  const StoneTones t = StoneOf(b);
  Image img = Grain(seed, b.dark, b.mid, b.light);
  Image rock(16, 16);
  FillCircle(rock, 8.0f, 8.2f, 7.3f, t.mid);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (!A(rock.At(x, y))) continue;
      const float dx = x + 0.5f - 6.0f, dy = y + 0.5f - 5.5f;
      const float d = std::sqrt(dx * dx + dy * dy);
      Px c = d < 3.0f ? t.light : (d > 8.0f ? t.dark : t.mid);
      if (Noise01(x, y, seed + 2) > 0.88f) c = Shade(c, 0.9f);
      rock.At(x, y) = c;
    }
  // A crack across the rock and a glint on its lit side.
  Line(rock, 9, 4, 11, 7, Shade(t.dark, 0.7f));
  Line(rock, 11, 7, 10, 10, Shade(t.dark, 0.7f));
  Set(rock, 4, 4, Shade(t.light, 1.3f));
  Set(rock, 5, 4, Shade(t.light, 1.15f));
  PutRock(img, rock, t.ink);
  return img;
}

Image Block(const Band& b, std::uint32_t seed) {
  // An angular lump of bedrock: three facets lit from the upper left, a
  // grain of darker and lighter crystals, and a fracture line.
  const StoneTones t = StoneOf(b);
  Image img = Grain(seed, b.dark, b.mid, b.light);
  const std::vector<std::array<float, 2>> poly = {{0.5f, 6.0f},  {3.5f, 1.0f},  {9.0f, 0.2f},
                                                  {14.5f, 2.5f}, {15.8f, 9.0f}, {12.5f, 15.6f},
                                                  {4.0f, 15.8f}, {0.2f, 11.5f}};
  const float ax = 6.5f, ay = 6.0f;  // where the facets meet
  Image rock(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (!InPolygon(poly, x + 0.5f, y + 0.5f)) continue;
      const float dx = x + 0.5f - ax, dy = y + 0.5f - ay;
      Px c;
      if (dy < 0.45f * dx - 0.5f && dy < -0.3f * dx + 0.5f)
        c = t.light;  // top facet
      else if (dx > 0 && dy > -0.3f * dx)
        c = dy > 2.0f * dx ? t.dark : Mix(t.mid, t.dark, 0.35f);  // right and lower facets
      else
        c = dx < -1.0f && dy < 3.0f ? Mix(t.mid, t.light, 0.45f) : t.mid;  // left facet
      const float n = Noise01(x, y, seed + 3);
      if (n > 0.9f)
        c = Shade(c, 0.82f);
      else if (n < 0.06f)
        c = Shade(c, 1.15f);
      rock.At(x, y) = c;
    }
  // Ridges between the facets catch the light.
  Line(rock, 7, 6, 13, 3, Shade(t.light, 1.2f));
  Line(rock, 6, 7, 2, 9, Mix(t.mid, t.light, 0.6f));
  Line(rock, 7, 7, 10, 14, Shade(t.dark, 0.9f));
  // A fracture running into the block.
  Line(rock, 3, 12, 5, 10, Shade(t.dark, 0.6f));
  Set(rock, 4, 3, Shade(t.light, 1.3f));
  PutRock(img, rock, t.ink);
  return img;
}

// Minerals ------------------------------------------------------------------

// The 18 mineral shapes, Coal first. Each is its own silhouette so that
// minerals can be told apart without their colours.
const std::vector<Mask>& MineralShapes() {
  static const std::vector<Mask> shapes = {
      MaskOf({"###......", "####..##.", ".##..####", ".....####", "..##..##.", ".####....", ".#####...",
              "..###....", "........."}),  // Coal: three lumps
      MaskOf({"...###...", ".#######.", ".#######.", "#########", "#########", "#########", ".#######.",
              ".#######.", "...###..."}),  // Copper: round nugget
      MaskOf({".######..", ".######..", ".........", "..#######", "..#######", ".........", "#######..",
              "#######..", "........."}),  // Iron: veins
      MaskOf({".....##.#", "....##.##", "...##.##.", "..##.##..", ".##.##...", "##.##....", "#.##.....",
              ".##......", "........."}),  // Silver: streaks
      MaskOf({".........", ".#######.", ".#######.", ".#######.", ".#######.", ".#######.", ".#######.",
              ".#######.", "........."}),  // Lapis: block
      MaskOf({"....#....", "....#....", "...###...", "...###...", "..#####..", "..#####..", ".#######.",
              ".#######.", "#########"}),  // Gold: triangle up
      MaskOf({"....#....", "...###...", "..#####..", ".#######.", "#########", ".#######.", "..#####..",
              "...###...", "....#...."}),  // Diamond: rhombus
      MaskOf({"..#####..", ".#######.", "###...###", "##.....##", "##.....##", "##.....##", "###...###",
              ".#######.", "..#####.."}),  // Platinum: ring
      MaskOf({"..#....#.", ".###..###", ".###..###", ".###..###", ".###..###", ".###..###", ".###..###",
              "..#....#.", "........."}),  // Sapphire: twin pillars
      MaskOf({"...###...", "...###...", "...###...", "#########", "#########", "#########", "...###...",
              "...###...", "...###..."}),  // Emerland: plus
      MaskOf({"#########", ".#######.", ".#######.", "..#####..", "..#####..", "...###...", "...###...",
              "....#....", "....#...."}),  // Topaz: triangle down
      MaskOf({"....#....", ".#..#..#.", ".#.###.#.", "##.###.##", "##.###.##", "##.###.##", "#########",
              "#########", "........."}),  // Amethyst: spike cluster
      MaskOf({".##...##.", "####.####", "####.####", ".##...##.", ".........", "...###...", "..#####..",
              "..#####..", "...###..."}),  // Ruby: three cut stones
      MaskOf({"##.....##", "###...###", ".###.###.", "..#####..", "...###...", "..#####..", ".###.###.",
              "###...###", "##.....##"}),  // Tungsten: cross
      MaskOf({"..#####..", ".####....", "####.....", "###......", "###......", "###......", "####.....",
              ".####....", "..#####.."}),  // Mithrill: crescent
      MaskOf({"###......", "####.....", ".####....", "..####...", "...####..", "....####.", ".....####",
              "......###", "........."}),  // Adamantite: slanting bar
      MaskOf({"#########", ".#######.", "..#####..", "...###...", "....#....", "...###...", "..#####..",
              ".#######.", "#########"}),  // Mysterite: hourglass
      MaskOf({"....#....", "#...#...#", ".#.###.#.", "..#####..", "####.####", "..#####..", ".#.###.#.",
              "#...#...#", "....#...."}),  // Spectralite: star
  };
  return shapes;
}

// Places for the small pieces beside the main one, clear of it.
struct Piece {
  int x, y, w, h;
};
constexpr Piece kPieces[] = {{1, 13, 2, 2},  {14, 1, 1, 2}, {1, 1, 2, 1},
                             {13, 13, 2, 2}, {0, 7, 2, 2},  {14, 7, 1, 2}};

// The ore of one cell: the mineral's own shape with two or three small
// pieces, as a 16 x 16 map.
std::vector<bool> OreMap(int index) {
  std::vector<bool> ore(256, false);
  const Mask& m = MineralShapes()[index];
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      if (m.At(x, y)) ore[(y + 3) * 16 + x + 4] = true;
  const int count = 2 + index % 2;
  for (int k = 0; k < count; ++k) {
    const Piece& p = kPieces[(index * 5 + index / 6 + k * 2) % std::size(kPieces)];
    for (int y = p.y; y < p.y + p.h; ++y)
      for (int x = p.x; x < p.x + p.w; ++x) ore[y * 16 + x] = true;
  }
  return ore;
}

Image MineralOn(Image img, int index) {
  const Px base = kMineralColors[index];
  std::function<Px(int, int)> tint = [base](int, int) { return base; };
  if (index == 17) {
    // Spectralite shimmers through the rainbow.
    static const Px bands[] = {Rgb(255, 70, 100), Rgb(255, 220, 50), Rgb(70, 235, 100), Rgb(60, 180, 255),
                               Rgb(190, 90, 255)};
    tint = [](int x, int y) { return bands[((x + y) / 2) % 5]; };
  } else if (index == 4) {
    // Lapis carries flecks of golden pyrite.
    tint = [base](int x, int y) { return Hash(x, y, 404) % 9 == 0 ? Rgb(236, 206, 90) : base; };
  }
  const std::vector<bool> ore = OreMap(index);
  auto on = [&](int x, int y) { return x >= 0 && y >= 0 && x < 16 && y < 16 && ore[y * 16 + x]; };
  // The socket in the soil: in shadow above and left of the ore, a lit lip
  // below and right of it, as if the ore sat in a hollow lit from the top left.
  const Image soil = img;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (on(x, y)) continue;
      if (on(x + 1, y) || on(x, y + 1) || on(x + 1, y + 1))
        img.At(x, y) = Shade(soil.At(x, y), 0.42f);
      else if (on(x - 1, y) || on(x, y - 1) || on(x - 1, y - 1))
        img.At(x, y) = Mix(soil.At(x, y), Rgb(255, 240, 220), index == 0 ? 0.15f : 0.28f);
    }
  // Coal is dull: its lit edges stay dark.
  const float lit = index == 0 ? 0.16f : 0.32f;
  bool glint = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (!on(x, y)) continue;
      const Px c = tint(x, y);
      const bool top = !on(x, y - 1) || !on(x - 1, y);
      const bool bottom = !on(x, y + 1) || !on(x + 1, y);
      Px p = c;
      if (top && !bottom)
        p = Mix(c, Rgb(255, 255, 255), lit);
      else if (bottom && !top)
        p = Shade(c, 0.66f);
      else if ((x + y) % 5 == 0 && !top)
        p = Shade(c, 0.88f);
      img.At(x, y) = p;
      if (!glint && top && on(x + 1, y + 1) && on(x, y + 1) && on(x + 1, y)) {
        Set(img, x + 1, y + 1, Mix(c, Rgb(255, 255, 255), 0.75f));
        glint = true;
      }
    }
  // Sparkles: one more for every four steps of rarity, the rarest with a
  // long-armed star.
  const int sparkles = index / 4;
  std::vector<int> spots;
  for (int i = 0; i < 256; ++i)
    if (ore[i] && !on(i % 16, i / 16 - 1) && (i % 16) >= 3 && (i % 16) <= 13 && i / 16 >= 3)
      spots.push_back(i);
  for (int k = 0; k < sparkles && !spots.empty(); ++k) {
    const int i = spots[(Hash(index, k, 991) % spots.size())];
    const int x = i % 16, y = i / 16;
    const int arm = index >= 16 && k == 0 ? 2 : 1;
    Set(img, x, y, Rgb(255, 255, 246));
    for (int a = 1; a <= arm; ++a) {
      const float t = a == 1 ? 0.7f : 0.45f;
      for (auto [dx, dy] : {std::pair{a, 0}, {-a, 0}, {0, a}, {0, -a}})
        if (Inside(img, x + dx, y + dy))
          img.At(x + dx, y + dy) = Mix(img.At(x + dx, y + dy), Rgb(255, 255, 240), t);
    }
  }
  return img;
}

// Dug cells --------------------------------------------------------------------

// The back wall of a dug cell: darker than the soil but well lit, so an open
// tunnel never looks like unknown ground.
Px WallOf(const Band& b) { return Mix(Shade(b.mid, 0.56f), Rgb(52, 46, 44), 0.3f); }

void TunnelWall(Image& img, const Band& b, std::uint32_t seed) {
  const Px wall = WallOf(b);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const float n = Noise01(x, y, seed);
      img.At(x, y) = n < 0.2f ? Shade(wall, 0.86f) : (n > 0.9f ? Shade(wall, 1.08f) : wall);
    }
  // Scrape marks left by the drill.
  for (int k = 0; k < 3; ++k) {
    const int x = static_cast<int>(Hash(k, 3, seed) % 12) + 2,
              y = static_cast<int>(Hash(k, 4, seed) % 12) + 2;
    HLine(img, x, x + 2, y, Shade(wall, 0.8f));
    HLine(img, x + 1, x + 3, y + 1, Shade(wall, 1.12f));
  }
}

// Shadow under an overhang and beside a left wall, a lit face on the right
// wall and the floor, all from light coming from the upper left.
// cornerShadow: the cell beyond the top left corner is solid while the top
// and left are open; its corner casts a small rounded shadow.
void TunnelEdges(Image& img, const Band& b, int solid, bool cornerShadow = false) {
  const Image wall = img;
  auto topShade = [](int y) {
    return y == 0 ? 0.0f : y == 1 ? 0.55f : y == 2 ? 0.72f : y == 3 ? 0.88f : 1.0f;
  };
  auto leftShade = [](int x) { return x == 0 ? 0.0f : x == 1 ? 0.66f : x == 2 ? 0.85f : 1.0f; };
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      float f = 1.0f;
      if (solid & kSideTop) f = std::min(f, topShade(y));
      if (solid & kSideLeft) f = std::min(f, leftShade(x));
      if (cornerShadow) f = std::min(f, std::max(topShade(y), leftShade(x)));
      Px c = f < 1.0f ? Shade(wall.At(x, y), f) : wall.At(x, y);
      if (f == 0.0f) c = Shade(b.dark, 0.75f);  // the soil's own edge
      if ((solid & kSideRight) && x == 15) c = Mix(b.mid, b.light, 0.5f);
      if ((solid & kSideRight) && x == 14 && f > 0.0f) c = Shade(c, 0.8f);
      if ((solid & kSideBottom) && y == 15) c = b.light;
      if ((solid & kSideBottom) && y == 14 && f > 0.0f) c = Mix(c, b.mid, 0.5f);
      img.At(x, y) = c;
    }
}

}  // namespace

Image Soil(int band, int variant) {
  const Band& b = BandAt(band);
  const std::uint32_t seed = b.seed + static_cast<std::uint32_t>(variant) * 7919u;
  Image img = Grain(seed, b.dark, b.mid, b.light);
  switch (b.style) {
    case Band::Grain:
      break;
    case Band::Strata:
      DrawStrata(img, b);
      break;
    case Band::Silt:
      for (int k = 0; k < 5; ++k)
        Set(img, static_cast<int>(Hash(k, 11, seed) % 16), static_cast<int>(Hash(k, 12, seed) % 16),
            Shade(b.light, 1.25f));
      break;
    case Band::Shale:
      DrawShale(img, b, seed);
      break;
    case Band::Mottled:
      DrawMottle(img, b, seed);
      break;
    case Band::Basalt:
      DrawBasalt(img, b, seed);
      break;
  }
  return img;
}

Image SoilDecor(int band, int kind) {
  const Band& b = BandAt(band);
  Image img = Soil(band, kSoilVariants + kind);
  const StoneTones t = StoneOf(b);
  if (kind == 0) {
    // Stony: small pebbles.
    const int spots[][2] = {{3, 3}, {11, 5}, {6, 10}, {12, 12}, {1, 13}};
    for (auto& s : spots) {
      Set(img, s[0], s[1], t.light);
      Set(img, s[0] + 1, s[1], t.mid);
      Set(img, s[0], s[1] + 1, t.mid);
      Set(img, s[0] + 1, s[1] + 1, t.dark);
    }
  } else if (kind == 1 && band == 0) {
    // Rooty: pale roots wandering down.
    const Px root = Rgb(176, 136, 90), rootDark = Rgb(120, 86, 54);
    const int path[][2] = {{2, 0}, {3, 1}, {3, 2}, {4, 3}, {5, 4}, {5, 5}, {6, 6}, {6, 7}, {5, 8}, {4, 9}};
    for (auto& p : path) {
      Set(img, p[0], p[1], root);
      Set(img, p[0] + 1, p[1], rootDark);
    }
    const int path2[][2] = {{12, 6}, {12, 7}, {11, 8}, {11, 9}, {12, 10}, {13, 11}, {13, 12}, {14, 13}};
    for (auto& p : path2) Set(img, p[0], p[1], root);
  } else if (kind == 1 && band <= 2) {
    // A fossil shell: a coiled spiral.
    const Px shell = Rgb(206, 192, 160), shellDark = Shade(shell, 0.6f);
    for (int i = 0; i < 26; ++i) {
      const float a = i * 0.5f, r = 0.8f + i * 0.16f;
      Set(img, static_cast<int>(std::lround(8 + r * std::cos(a))),
          static_cast<int>(std::lround(8 + r * std::sin(a))), i % 4 == 0 ? shellDark : shell);
    }
  } else if (kind == 1) {
    // A vein of pale quartz.
    const Px quartz = Rgb(214, 210, 222);
    Line(img, 1, 13, 6, 8, quartz);
    Line(img, 6, 8, 14, 4, quartz);
    Line(img, 2, 13, 7, 8, Shade(quartz, 0.6f));
    Set(img, 9, 6, Rgb(255, 255, 255));
  } else {
    // A lens of another soil across the cell, thickest in the middle and
    // thinning out to both sides, lit on top and shaded underneath.
    const Px other = Mix(b.mid, Mix(b.light, Rgb(190, 130, 90), 0.3f), 0.55f);
    for (int x = 0; x < 16; ++x) {
      const float u = (x - 7.5f) / 8.0f;
      const int half = static_cast<int>(std::lround(1.8f * (1 - u * u)));
      const int top = 8 - half, bottom = 8 + half;
      for (int y = top; y <= bottom; ++y)
        if (Noise01(x, y, 77) > 0.15f) Set(img, x, y, other);
      Set(img, x, top - 1, Mix(other, b.light, 0.6f));
      Set(img, x, bottom + 1, b.dark);
    }
  }
  return img;
}

Image Grass() {
  Image img = Grain(13, kDirtDark, kDirtMid, kDirtLight);
  // Blade tips in the top rows, the turf below them, roots dangling into the soil.
  for (int x = 0; x < 16; ++x) {
    const int h = 2 + static_cast<int>(Hash(x, 0, 71) % 3);  // blade length
    for (int y = 0; y < 6; ++y) {
      if (y < 4 - h) {
        img.At(x, y) = 0;  // sky shows above the blade
        continue;
      }
      img.At(x, y) = y == 4 - h ? kGrassLight : (y >= 5 ? kGrassDark : kGrassMid);
    }
  }
  for (int x = 2; x < 16; x += 5) Set(img, x, 6 + x % 3, kGrassDark);
  return img;
}

Image GrassTunnel(int solidSides) {
  // A dug-out cell of the surface row: tunnel wall with the cut turf's roots
  // hanging from the top; the sky is above it, so its top is never solid.
  const Band& b = kBands[0];
  Image img(16, 16);
  TunnelWall(img, b, 53);
  const Px wall = WallOf(b);
  for (int x = 0; x < 16; ++x) {
    Set(img, x, 0, Shade(kGrassDark, 0.55f));
    const int root = static_cast<int>(Hash(x, 5, 83) % 4);
    for (int y = 1; y <= root; ++y)
      if (Hash(x, y, 84) % 3 != 0) Set(img, x, y, Mix(Shade(kGrassDark, 0.5f), wall, y / 4.0f));
  }
  TunnelEdges(img, b, solidSides & ~kSideTop);
  return img;
}

Image Stone(int band, int kind) {
  const Band& b = BandAt(band);
  return kind == 0 ? Boulder(b, band == 0 ? 61 : b.seed + 61) : Block(b, band == 0 ? 67 : b.seed + 67);
}

Image Mineral(int band, int index) { return MineralOn(Soil(band, 0), index); }

Image Tunnel(int band, int solidSides, bool solidTopLeft) {
  const Band& b = BandAt(band);
  Image img(16, 16);
  TunnelWall(img, b, b.seed + 53);
  TunnelEdges(img, b, solidSides, solidTopLeft && (solidSides & (kSideTop | kSideLeft)) == 0);
  return img;
}

Image Unknown(int band, int seenSides, int seenCorners) {
  // Plain dark ground; beside a seen cell it lifts into a dim, dithered
  // glimpse of the band's soil so the seen area does not end in a hard line.
  // A seen cell touching only a corner lifts it in a quarter circle, which
  // meets the side fringes of the two cells beside it.
  const Band& b = BandAt(band);
  const Px ground = Rgb(20, 17, 16), glimpse = Mix(Shade(b.mid, 0.62f), ground, 0.2f);
  constexpr int kReach = 6;
  Image img(16, 16, ground);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      float d = kReach;
      if (seenSides & kSideLeft) d = std::min(d, static_cast<float>(x));
      if (seenSides & kSideTop) d = std::min(d, static_cast<float>(y));
      if (seenSides & kSideRight) d = std::min(d, static_cast<float>(15 - x));
      if (seenSides & kSideBottom) d = std::min(d, static_cast<float>(15 - y));
      if (seenCorners & kCornerTopLeft)
        d = std::min(d, std::hypot(static_cast<float>(x), static_cast<float>(y)));
      if (seenCorners & kCornerTopRight) d = std::min(d, std::hypot(15.0f - x, static_cast<float>(y)));
      if (seenCorners & kCornerBottomRight) d = std::min(d, std::hypot(15.0f - x, 15.0f - y));
      if (seenCorners & kCornerBottomLeft) d = std::min(d, std::hypot(static_cast<float>(x), 15.0f - y));
      if (d >= kReach) continue;
      const float t = 1.0f - (d + 0.5f) / kReach;  // 1 at the seen side, 0 inside
      const int steps = 3;
      const float level = std::floor(t * steps + Bayer(x, y)) / steps;
      if (level > 0) img.At(x, y) = Mix(ground, glimpse, std::min(level, 1.0f));
    }
  return img;
}

Image Crack(int stage) {
  Image img(16, 16);
  const Px dark = Rgb(12, 8, 6, 255), rim = Rgb(255, 236, 200, 120);
  // Branches from the centre, each a walk of steps; heavier damage draws more
  // of them and further out. Every crack line has a pale rim on its lower
  // right, so it shows on dark soil as on light.
  struct Step {
    int dx, dy;
  };
  const Step dirs[6][7] = {
      {{1, -1}, {1, 0}, {1, -1}, {0, -1}, {1, -1}, {1, 0}, {0, -1}},
      {{-1, 1}, {-1, 0}, {-1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {0, 1}},
      {{-1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {0, -1}, {-1, -1}, {-1, 0}},
      {{1, 1}, {0, 1}, {1, 1}, {1, 0}, {0, 1}, {1, 1}, {1, 0}},
      {{1, 0}, {1, 1}, {1, 0}, {1, 0}, {1, -1}, {1, 0}, {1, 0}},
      {{-1, 0}, {-1, -1}, {-1, 0}, {-1, 0}, {-1, 1}, {-1, 0}, {-1, 0}},
  };
  const int branches = 3 + stage;
  const int length = 3 + stage + (stage > 1 ? 1 : 0);
  Image lines(16, 16);
  for (int b = 0; b < branches && b < 6; ++b) {
    int x = 8 - (b % 2), y = 8 - (b / 2 % 2);
    for (int s = 0; s < length && s < 7; ++s) {
      x += dirs[b][s].dx;
      y += dirs[b][s].dy;
      Set(lines, x, y, dark);
      // Heavier cracks open wider near the centre.
      if (stage >= 1 && s < stage)
        Set(lines, x + (dirs[b][s].dy != 0 ? 1 : 0), y + (dirs[b][s].dx != 0 ? 1 : 0), dark);
    }
  }
  FillRect(lines, 7, 7, 2, 2, dark);
  if (stage >= 2) {
    // Chips knocked loose at the heavier stages.
    const int chips[][2] = {{3, 12}, {12, 3}, {13, 12}, {2, 4}};
    for (int k = 0; k < stage + 1 && k < 4; ++k) {
      Set(lines, chips[k][0], chips[k][1], dark);
      Set(lines, chips[k][0] + 1, chips[k][1], dark);
    }
  }
  if (stage == 3) {
    FillRect(lines, 6, 6, 4, 4, dark);
    Set(lines, 5, 8, dark);
    Set(lines, 10, 7, dark);
  }
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (A(lines.At(x, y))) {
        img.At(x, y) = lines.At(x, y);
      } else if ((x > 0 && y > 0 && A(lines.At(x - 1, y - 1))) || (y > 0 && A(lines.At(x, y - 1)))) {
        img.At(x, y) = rim;
      }
    }
  return img;
}

}  // namespace underdig::art
