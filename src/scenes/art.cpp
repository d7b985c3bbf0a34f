#include "scenes/art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/log.h"

namespace underdig {
namespace {

using engine::Image;
using Px = std::uint32_t;

constexpr int kPageSize = 1024;
constexpr int kPad = 1;  // empty pixels around every sprite so sampling never picks a neighbour

constexpr Px Rgb(int r, int g, int b, int a = 255) {
  return (static_cast<Px>(r) << 24) | (static_cast<Px>(g) << 16) | (static_cast<Px>(b) << 8) |
         static_cast<Px>(a);
}
constexpr int R(Px c) { return static_cast<int>(c >> 24); }
constexpr int G(Px c) { return static_cast<int>((c >> 16) & 0xff); }
constexpr int B(Px c) { return static_cast<int>((c >> 8) & 0xff); }
constexpr int A(Px c) { return static_cast<int>(c & 0xff); }

int Clamp255(float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

// Brightness change that keeps the hue: f > 1 lightens towards white, f < 1 darkens.
Px Shade(Px c, float f) {
  if (f >= 1.0f) {
    const float t = std::min(f - 1.0f, 1.0f);
    return Rgb(Clamp255(R(c) + (255 - R(c)) * t), Clamp255(G(c) + (255 - G(c)) * t),
               Clamp255(B(c) + (255 - B(c)) * t), A(c));
  }
  return Rgb(Clamp255(R(c) * f), Clamp255(G(c) * f), Clamp255(B(c) * f), A(c));
}

Px Mix(Px a, Px b, float t) {
  return Rgb(Clamp255(R(a) + (R(b) - R(a)) * t), Clamp255(G(a) + (G(b) - G(a)) * t),
             Clamp255(B(a) + (B(b) - B(a)) * t), Clamp255(A(a) + (A(b) - A(a)) * t));
}

Px WithAlpha(Px c, int a) { return (c & 0xffffff00u) | static_cast<Px>(a & 0xff); }

// Stable per-pixel noise: the same coordinates and seed always give the same value.
std::uint32_t Hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B1u ^ static_cast<std::uint32_t>(x) * 0x85EBCA77u ^
                    static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
float Noise01(int x, int y, std::uint32_t seed) { return (Hash(x, y, seed) & 0xffffff) / 16777215.0f; }

bool Inside(const Image& img, int x, int y) { return x >= 0 && y >= 0 && x < img.width && y < img.height; }

void Set(Image& img, int x, int y, Px c) {
  if (Inside(img, x, y)) img.At(x, y) = c;
}

void FillRect(Image& img, int x, int y, int w, int h, Px c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) Set(img, i, j, c);
}

void HLine(Image& img, int x0, int x1, int y, Px c) {
  for (int i = x0; i <= x1; ++i) Set(img, i, y, c);
}
void VLine(Image& img, int x, int y0, int y1, Px c) {
  for (int j = y0; j <= y1; ++j) Set(img, x, j, c);
}

void Line(Image& img, int x0, int y0, int x1, int y1, Px c) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Set(img, x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// Disc on pixel centres: pixel (i, j) is inside when its centre lies within r of (cx, cy).
void FillCircle(Image& img, float cx, float cy, float r, Px c) {
  for (int j = static_cast<int>(cy - r) - 1; j <= static_cast<int>(cy + r) + 1; ++j)
    for (int i = static_cast<int>(cx - r) - 1; i <= static_cast<int>(cx + r) + 1; ++i) {
      const float dx = i + 0.5f - cx, dy = j + 0.5f - cy;
      if (dx * dx + dy * dy <= r * r) Set(img, i, j, c);
    }
}

// Dark rim on every empty pixel that touches a drawn one (4-neighbourhood), the
// classic sprite outline.
void Outline(Image& img, Px c) {
  Image src = img;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      if (A(src.At(x, y)) != 0) continue;
      const bool touch =
          (x > 0 && A(src.At(x - 1, y)) > 0) || (x + 1 < img.width && A(src.At(x + 1, y)) > 0) ||
          (y > 0 && A(src.At(x, y - 1)) > 0) || (y + 1 < img.height && A(src.At(x, y + 1)) > 0);
      if (touch) img.At(x, y) = c;
    }
}

// Quarter turn clockwise: what faced right now faces down.
Image RotateCw(const Image& src) {
  Image out(src.height, src.width);
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) out.At(src.height - 1 - y, x) = src.At(x, y);
  return out;
}

// A bitmap glyph from rows of text: '#' marks a pixel.
struct Mask {
  int w = 0, h = 0;
  std::vector<bool> on;
  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[y * w + x]; }
};

Mask MaskOf(std::initializer_list<const char*> rows) {
  Mask m;
  m.h = static_cast<int>(rows.size());
  for (const char* r : rows) m.w = std::max(m.w, static_cast<int>(std::char_traits<char>::length(r)));
  m.on.assign(static_cast<size_t>(m.w) * m.h, false);
  int y = 0;
  for (const char* r : rows) {
    for (int x = 0; r[x]; ++x) m.on[y * m.w + x] = r[x] == '#';
    ++y;
  }
  return m;
}

// A shaded gem in the shape of the mask: light upper-left edges, dark lower-right
// edges, one glint, and a dark outline around it.
void DrawGem(Image& img, const Mask& m, int ox, int oy, Px base,
             const std::function<Px(int, int)>& tint = {}) {
  const Px outline = Mix(Shade(base, 0.3f), Rgb(12, 8, 6), 0.5f);
  for (int y = -1; y <= m.h; ++y)
    for (int x = -1; x <= m.w; ++x) {
      if (m.At(x, y)) continue;
      if (m.At(x - 1, y) || m.At(x + 1, y) || m.At(x, y - 1) || m.At(x, y + 1))
        Set(img, ox + x, oy + y, outline);
    }
  bool glint = false;
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      if (!m.At(x, y)) continue;
      const Px c = tint ? tint(x, y) : base;
      Px p = c;
      const bool topEdge = !m.At(x, y - 1) || !m.At(x - 1, y);
      const bool bottomEdge = !m.At(x, y + 1) || !m.At(x + 1, y);
      if (topEdge && !bottomEdge)
        p = Shade(c, 1.35f);
      else if (bottomEdge && !topEdge)
        p = Shade(c, 0.68f);
      else if ((x + y) % 5 == 0 && !topEdge)
        p = Shade(c, 0.88f);
      Set(img, ox + x, oy + y, p);
      if (!glint && topEdge && m.At(x + 1, y + 1) && m.At(x, y + 1) && m.At(x + 1, y)) {
        Set(img, ox + x + 1, oy + y + 1, Shade(c, 1.8f));
        glint = true;
      }
    }
}

// ---- palette -------------------------------------------------------------

constexpr Px kInk = Rgb(20, 14, 12);  // outlines
constexpr Px kDirtDark = Rgb(74, 46, 28);
constexpr Px kDirtMid = Rgb(104, 68, 40);
constexpr Px kDirtLight = Rgb(128, 88, 52);
constexpr Px kTunnel = Rgb(44, 29, 20);
constexpr Px kGrassDark = Rgb(40, 110, 40);
constexpr Px kGrassMid = Rgb(70, 160, 50);
constexpr Px kGrassLight = Rgb(130, 206, 70);
constexpr Px kStoneDark = Rgb(78, 80, 88);
constexpr Px kStoneMid = Rgb(122, 124, 132);
constexpr Px kStoneLight = Rgb(170, 172, 178);
constexpr Px kGoldMid = Rgb(240, 190, 40);
constexpr Px kSilverMid = Rgb(196, 204, 214);
constexpr Px kSteel = Rgb(120, 140, 160);
constexpr Px kWood = Rgb(140, 86, 44);
constexpr Px kRobot = Rgb(244, 176, 40);
constexpr Px kGlass = Rgb(120, 220, 240);

// ---- cells ---------------------------------------------------------------

Image Dirt(std::uint32_t seed, Px dark, Px mid, Px light) {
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

Image Dirt0() { return Dirt(11, kDirtDark, kDirtMid, kDirtLight); }

Image Dirt1() {
  // Stony soil: small grey pebbles.
  Image img = Dirt(23, kDirtDark, kDirtMid, kDirtLight);
  const int spots[][2] = {{3, 3}, {11, 5}, {6, 10}, {12, 12}, {1, 13}};
  for (auto& s : spots) {
    Set(img, s[0], s[1], kStoneLight);
    Set(img, s[0] + 1, s[1], kStoneMid);
    Set(img, s[0], s[1] + 1, kStoneMid);
    Set(img, s[0] + 1, s[1] + 1, kStoneDark);
  }
  return img;
}

Image Dirt2() {
  // Rooty soil: pale roots wandering down.
  Image img = Dirt(37, Shade(kDirtDark, 0.95f), Shade(kDirtMid, 0.95f), kDirtLight);
  const Px root = Rgb(176, 136, 90), rootDark = Rgb(120, 86, 54);
  const int path[][2] = {{2, 0}, {3, 1}, {3, 2}, {4, 3}, {5, 4}, {5, 5}, {6, 6}, {6, 7}, {5, 8}, {4, 9}};
  for (auto& p : path) {
    Set(img, p[0], p[1], root);
    Set(img, p[0] + 1, p[1], rootDark);
  }
  const int path2[][2] = {{12, 6}, {12, 7}, {11, 8}, {11, 9}, {12, 10}, {13, 11}, {13, 12}, {14, 13}};
  for (auto& p : path2) Set(img, p[0], p[1], root);
  return img;
}

Image Dirt3() {
  // Clay: reddish layered soil.
  Image img = Dirt(41, Rgb(88, 44, 30), Rgb(120, 64, 42), Rgb(146, 86, 58));
  for (int x = 0; x < 16; ++x) {
    Set(img, x, 5 + (x / 5) % 2, Rgb(150, 96, 66));
    Set(img, x, 11 + ((x + 2) / 6) % 2, Rgb(92, 48, 32));
  }
  return img;
}

Image DirtBg() {
  Image img(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const float n = Noise01(x, y, 53);
      img.At(x, y) = n < 0.2f ? Shade(kTunnel, 0.8f) : (n > 0.9f ? Shade(kTunnel, 1.12f) : kTunnel);
    }
  return img;
}

// The grass tufts of the surface row: blade tips in the top rows, rooted soil below.
void GrassTop(Image& img, int depth) {
  for (int x = 0; x < 16; ++x) {
    const int h = 2 + static_cast<int>(Hash(x, 0, 71) % 3);  // blade length
    for (int y = 0; y < depth; ++y) {
      Px c = kGrassMid;
      if (y < 4 - h) {
        img.At(x, y) = 0;  // sky shows above the blade
        continue;
      }
      if (y == 4 - h) {
        c = kGrassLight;
      } else if (y >= depth - 1) {
        c = kGrassDark;
      }
      img.At(x, y) = c;
    }
  }
}

Image Grass() {
  Image img = Dirt(13, kDirtDark, kDirtMid, kDirtLight);
  GrassTop(img, 6);
  // Dangling roots into the soil.
  for (int x = 2; x < 16; x += 5) Set(img, x, 6 + x % 3, kGrassDark);
  return img;
}

Image GrassBg() {
  // A dug-out cell of the surface row: tunnel wall with the cut turf's roots
  // hanging from the top. No side edges, so dug cells side by side join up.
  Image img = DirtBg();
  for (int x = 0; x < 16; ++x) {
    Set(img, x, 0, Shade(kGrassDark, 0.55f));
    const int root = static_cast<int>(Hash(x, 5, 83) % 4);
    for (int y = 1; y <= root; ++y)
      if (Hash(x, y, 84) % 3 != 0) Set(img, x, y, Mix(Shade(kGrassDark, 0.5f), kTunnel, y / 4.0f));
  }
  return img;
}

Image Stone0() {
  // One round boulder bedded in soil.
  Image img = Dirt(61, kDirtDark, kDirtMid, kDirtLight);
  Image rock(16, 16);
  FillCircle(rock, 8.0f, 8.2f, 7.3f, kStoneMid);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (!A(rock.At(x, y))) continue;
      const float dx = x + 0.5f - 6.0f, dy = y + 0.5f - 5.5f;
      const float d = std::sqrt(dx * dx + dy * dy);
      Px c = d < 3.0f ? kStoneLight : (d > 8.0f ? kStoneDark : kStoneMid);
      if (Noise01(x, y, 63) > 0.88f) c = Shade(c, 0.9f);
      rock.At(x, y) = c;
    }
  // A crack line across the rock.
  Line(rock, 9, 4, 11, 7, Shade(kStoneDark, 0.7f));
  Line(rock, 11, 7, 10, 10, Shade(kStoneDark, 0.7f));
  Set(rock, 4, 4, Rgb(220, 222, 226));
  Set(rock, 5, 4, Rgb(200, 202, 206));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (!A(rock.At(x, y))) continue;
      const bool edge = x == 0 || y == 0 || x == 15 || y == 15 || !A(rock.At(x - 1, y)) ||
                        !A(rock.At(x + 1, y)) || !A(rock.At(x, y - 1)) || !A(rock.At(x, y + 1));
      img.At(x, y) = edge ? Rgb(40, 40, 46) : rock.At(x, y);
    }
  return img;
}

Image Stone1() {
  // Blocky slate: three stacked slabs, cooler in tone.
  Image img(16, 16, Rgb(36, 38, 46));
  const Px base = Rgb(104, 112, 130), lit = Rgb(150, 158, 176), dark = Rgb(70, 76, 92);
  struct Slab {
    int x, y, w, h;
  };
  const Slab slabs[] = {{1, 1, 9, 5}, {11, 1, 4, 5}, {1, 7, 5, 8}, {7, 7, 8, 4}, {7, 12, 8, 3}};
  for (const Slab& s : slabs) {
    FillRect(img, s.x, s.y, s.w, s.h, base);
    HLine(img, s.x, s.x + s.w - 1, s.y, lit);
    VLine(img, s.x, s.y, s.y + s.h - 1, lit);
    HLine(img, s.x, s.x + s.w - 1, s.y + s.h - 1, dark);
    VLine(img, s.x + s.w - 1, s.y + 1, s.y + s.h - 1, dark);
    for (int k = 0; k < 2; ++k)
      Set(img, s.x + 1 + static_cast<int>(Hash(s.x, s.y + k, 67) % std::max(1, s.w - 2)),
          s.y + 1 + static_cast<int>(Hash(s.y, s.x + k, 68) % std::max(1, s.h - 2)), dark);
  }
  return img;
}

Image Unknown() {
  Image img(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const float n = Noise01(x, y, 97);
      img.At(x, y) = n < 0.1f ? Rgb(30, 24, 20) : (n > 0.94f ? Rgb(38, 32, 27) : Rgb(22, 18, 16));
    }
  return img;
}

// The 18 mineral shapes, Coal first. Each is its own silhouette so that
// minerals can be told apart without their colours.
const std::vector<Mask>& MineralShapes() {
  static const std::vector<Mask> shapes = {
      MaskOf({"..##.....", ".####.##.", ".########", "#########", "#########", ".#######.", "..######.",
              "...####..", "........."}),  // Coal: lump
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
      MaskOf({".........", ".##...##.", "####.####", "#########", "#########", ".#######.", "..#####..",
              "...###...", "....#...."}),  // Ruby: heart
      MaskOf({"##.....##", "###...###", ".###.###.", "..#####..", "...###...", "..#####..", ".###.###.",
              "###...###", "##.....##"}),  // Tungsten: cross
      MaskOf({"..#####..", ".####....", "####.....", "###......", "###......", "###......", "####.....",
              ".####....", "..#####.."}),  // Mithrill: crescent
      MaskOf({"#########", "#########", "##.....##", "##.....##", "##.....##", "##.....##", "##.....##",
              "#########", "#########"}),  // Adamantite: frame
      MaskOf({"#########", ".#######.", "..#####..", "...###...", "....#....", "...###...", "..#####..",
              ".#######.", "#########"}),  // Mysterite: hourglass
      MaskOf({"#...#...#", ".#..#..#.", "..#####..", ".#######.", "#########", ".#######.", "..#####..",
              ".#..#..#.", "#...#...#"}),  // Spectralite: star
  };
  return shapes;
}

// Body colour of each mineral, Coal first; every one clearly its own.
constexpr Px kMineralColors[18] = {
    Rgb(44, 44, 52),     // Coal
    Rgb(196, 104, 50),   // Copper
    Rgb(226, 196, 150),  // Iron
    Rgb(188, 192, 204),  // Silver
    Rgb(46, 60, 190),    // Lapis
    Rgb(250, 204, 40),   // Gold
    Rgb(120, 240, 250),  // Diamond
    Rgb(236, 240, 222),  // Platinum
    Rgb(40, 140, 255),   // Sapphire
    Rgb(40, 196, 80),    // Emerland
    Rgb(255, 136, 0),    // Topaz
    Rgb(164, 84, 224),   // Amethyst
    Rgb(226, 30, 52),    // Ruby
    Rgb(86, 100, 116),   // Tungsten
    Rgb(110, 255, 200),  // Mithrill
    Rgb(128, 0, 56),     // Adamantite
    Rgb(255, 80, 220),   // Mysterite
    Rgb(255, 255, 255),  // Spectralite
};

Image Mineral(int index) {
  Image img = Dirt0();
  const Px base = kMineralColors[index];
  std::function<Px(int, int)> tint;
  if (index == 17) {
    // Spectralite shimmers through the rainbow.
    static const Px bands[] = {Rgb(255, 70, 100), Rgb(255, 220, 50), Rgb(70, 235, 100), Rgb(60, 180, 255),
                               Rgb(190, 90, 255)};
    tint = [](int x, int y) { return bands[((x + y) / 2) % 5]; };
  }
  DrawGem(img, MineralShapes()[index], 4, 3, base, tint);
  // Two small flecks of the same ore beside the main piece.
  const Mask fleck = MaskOf({"##", "##"});
  DrawGem(img, fleck, 1, 13, base, tint);
  DrawGem(img, fleck, 14, 1, base, tint);
  return img;
}

// ---- cracks --------------------------------------------------------------

Image Crack(int stage) {
  Image img(16, 16);
  const Px dark = Rgb(16, 10, 6, 235), lit = Rgb(200, 170, 130, 110);
  // Branches from the centre; heavier damage draws more of them, further out.
  struct Step {
    int dx, dy;
  };
  const Step dirs[6][6] = {
      {{1, -1}, {1, 0}, {1, -1}, {0, -1}, {1, -1}, {1, 0}},
      {{-1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {0, -1}, {-1, -1}},
      {{1, 1}, {0, 1}, {1, 1}, {1, 0}, {0, 1}, {1, 1}},
      {{-1, 1}, {-1, 0}, {-1, 1}, {0, 1}, {-1, 1}, {-1, 0}},
      {{1, 0}, {1, 1}, {1, 0}, {1, 0}, {1, -1}, {1, 0}},
      {{-1, 0}, {-1, -1}, {-1, 0}, {-1, 0}, {-1, 1}, {-1, 0}},
  };
  const int branches = 2 + stage;
  const int length = 2 + stage + (stage > 1 ? 1 : 0);
  for (int b = 0; b < branches && b < 6; ++b) {
    int x = 8 - (b % 2), y = 8 - (b / 2 % 2);
    for (int s = 0; s < length; ++s) {
      x += dirs[b][s].dx;
      y += dirs[b][s].dy;
      Set(img, x, y, dark);
      if (Inside(img, x + 1, y + 1) && A(img.At(x + 1, y + 1)) == 0) Set(img, x + 1, y + 1, lit);
    }
  }
  Set(img, 7, 7, dark);
  Set(img, 8, 8, dark);
  if (stage >= 2) {
    // Chips knocked loose at the heavier stages.
    const int chips[][2] = {{3, 12}, {12, 3}, {13, 12}, {2, 4}};
    for (int k = 0; k < stage; ++k) Set(img, chips[k][0], chips[k][1], dark);
  }
  if (stage == 3) {
    FillRect(img, 7, 7, 2, 2, dark);
    Set(img, 6, 8, dark);
    Set(img, 9, 7, dark);
  }
  return img;
}

// ---- items ---------------------------------------------------------------

Image TeleportStone(Px base, bool golden) {
  Image img(16, 16);
  // A cut crystal with a glowing rune; the golden one is taller and crowned with sparkles.
  const Mask gem = golden ? MaskOf({"....##....", "...####...", "..######..", ".########.", "##########",
                                    "##########", ".########.", "..######..", "...####...", "....##...."})
                          : MaskOf({"...####...", "..######..", ".########.", "##########", "##########",
                                    ".########.", "..######..", "...####..."});
  const int oy = golden ? 3 : 4;
  DrawGem(img, gem, 3, oy, base);
  const Px rune = Shade(base, 1.75f);
  const int cy = oy + gem.h / 2;
  VLine(img, 7, cy - 2, cy + 1, rune);
  Set(img, 8, cy - 1, rune);
  Set(img, 6, cy, rune);
  Set(img, 8, cy + 1, rune);
  const Px spark = Rgb(255, 255, 230);
  const int sparks[][2] = {{1, 2}, {14, 3}, {13, 14}};
  for (int k = 0; k < (golden ? 3 : 2); ++k) {
    const int x = sparks[k][0], y = sparks[k][1];
    Set(img, x, y, spark);
    Set(img, x - 1, y, WithAlpha(spark, 150));
    Set(img, x + 1, y, WithAlpha(spark, 150));
    Set(img, x, y - 1, WithAlpha(spark, 150));
    Set(img, x, y + 1, WithAlpha(spark, 150));
  }
  return img;
}

Image Chest(Px band) {
  Image img(16, 16);
  // Lid (rows 4..7) and box (rows 8..13), wooden with metal bands.
  FillRect(img, 2, 4, 12, 4, Shade(kWood, 1.1f));
  HLine(img, 3, 12, 3, Shade(kWood, 1.1f));
  FillRect(img, 2, 8, 12, 6, kWood);
  HLine(img, 2, 13, 8, Shade(kWood, 0.6f));
  for (int x = 3; x < 13; x += 3) VLine(img, x, 9, 13, Shade(kWood, 0.8f));
  HLine(img, 3, 12, 4, Shade(kWood, 1.35f));
  // Bands and lock.
  VLine(img, 4, 3, 13, band);
  VLine(img, 11, 3, 13, band);
  HLine(img, 2, 13, 13, Shade(band, 0.7f));
  FillRect(img, 7, 7, 2, 3, band);
  Set(img, 7, 9, kInk);
  Set(img, 7, 7, Shade(band, 1.5f));
  Outline(img, kInk);
  return img;
}

Image Key(Px metal, bool roundBow) {
  Image img(16, 16);
  // Bow on the left, shaft to the right, two teeth hanging down.
  if (roundBow) {
    FillCircle(img, 4.5f, 7.5f, 3.6f, metal);
    FillCircle(img, 4.5f, 7.5f, 1.5f, 0);
  } else {
    FillRect(img, 1, 4, 7, 7, metal);
    FillRect(img, 3, 6, 3, 3, 0);
  }
  FillRect(img, 8, 7, 7, 2, metal);
  FillRect(img, 11, 9, 1, 2, metal);
  FillRect(img, 13, 9, 2, 3, metal);
  // Shine along the top edges.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (A(img.At(x, y)) && (y == 0 || !A(img.At(x, y - 1)))) img.At(x, y) = Shade(metal, 1.45f);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (A(img.At(x, y)) && y + 1 < 16 && !A(img.At(x, y + 1)) && img.At(x, y) == metal)
        img.At(x, y) = Shade(metal, 0.7f);
  Outline(img, kInk);
  return img;
}

// A transport tube with openings on the given sides. The pipe runs from the
// centre to every open side and ends there in a flange.
Image Tube(bool left, bool top, bool right, bool bottom) {
  Image img(16, 16);
  const Px wall = kSteel, wallDark = Shade(kSteel, 0.6f), wallLit = Shade(kSteel, 1.4f);
  const Px inner = Rgb(60, 90, 110), glow = Rgb(150, 230, 255);
  // Pipe body: 8 pixels wide (4..11), walls 2 pixels, a glass core between.
  auto body = [&](int x0, int y0, int x1, int y1) { FillRect(img, x0, y0, x1 - x0 + 1, y1 - y0 + 1, wall); };
  body(4, 4, 11, 11);
  if (left) body(0, 4, 3, 11);
  if (right) body(12, 4, 15, 11);
  if (top) body(4, 0, 11, 3);
  if (bottom) body(4, 12, 11, 15);
  // Core channel.
  auto core = [&](int x0, int y0, int x1, int y1) { FillRect(img, x0, y0, x1 - x0 + 1, y1 - y0 + 1, inner); };
  core(6, 6, 9, 9);
  if (left) core(0, 6, 5, 9);
  if (right) core(10, 6, 15, 9);
  if (top) core(6, 0, 9, 5);
  if (bottom) core(6, 10, 9, 15);
  // Light running through the core.
  if (left || right) HLine(img, left ? 0 : 7, right ? 15 : 8, 7, glow);
  if (top || bottom) VLine(img, 8, top ? 0 : 7, bottom ? 15 : 8, glow);
  // Shading of the walls: lit on top and left, dark on bottom and right.
  HLine(img, left ? 0 : 4, right ? 15 : 11, 4, wallLit);
  VLine(img, 4, top ? 0 : 4, bottom ? 15 : 11, wallLit);
  HLine(img, left ? 0 : 4, right ? 15 : 11, 11, wallDark);
  VLine(img, 11, top ? 0 : 4, bottom ? 15 : 11, wallDark);
  // Re-open the core where walls crossed it.
  if (left) FillRect(img, 4, 6, 1, 4, inner);
  if (right) FillRect(img, 11, 6, 1, 4, inner);
  if (top) FillRect(img, 6, 4, 4, 1, inner);
  if (bottom) FillRect(img, 6, 11, 4, 1, inner);
  if (left || right) HLine(img, left ? 0 : 7, right ? 15 : 8, 7, glow);
  if (top || bottom) VLine(img, 8, top ? 0 : 7, bottom ? 15 : 8, glow);
  // Flanges at the openings: a wider brass collar flush with the cell edge.
  const Px brass = Rgb(214, 160, 60), brassDark = Rgb(140, 96, 30);
  if (left) {
    FillRect(img, 0, 3, 2, 10, brass);
    VLine(img, 1, 3, 12, brassDark);
    FillRect(img, 0, 6, 2, 4, inner);
  }
  if (right) {
    FillRect(img, 14, 3, 2, 10, brass);
    VLine(img, 14, 3, 12, brassDark);
    FillRect(img, 14, 6, 2, 4, inner);
  }
  if (top) {
    FillRect(img, 3, 0, 10, 2, brass);
    HLine(img, 3, 12, 1, brassDark);
    FillRect(img, 6, 0, 4, 2, inner);
  }
  if (bottom) {
    FillRect(img, 3, 14, 10, 2, brass);
    HLine(img, 3, 12, 14, brassDark);
    FillRect(img, 6, 14, 4, 2, inner);
  }
  // Rivets at the closed sides of the joint.
  if (!left) Set(img, 5, 7, wallLit);
  if (!right) Set(img, 10, 8, wallDark);
  if (!top) Set(img, 7, 5, wallLit);
  if (!bottom) Set(img, 8, 10, wallDark);
  Outline(img, kInk);
  return img;
}

Image CoinBag() {
  Image img(16, 16);
  const Px sack = Rgb(196, 150, 90), sackDark = Rgb(140, 100, 56), sackLit = Rgb(228, 192, 130);
  FillCircle(img, 8.0f, 10.0f, 5.6f, sack);
  FillRect(img, 6, 3, 4, 3, sack);
  HLine(img, 5, 10, 2, sack);
  HLine(img, 6, 9, 5, Rgb(120, 40, 30));  // tie
  for (int y = 6; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (img.At(x, y) == sack) {
        if (x > 10 || y > 13)
          img.At(x, y) = sackDark;
        else if (x < 5 && y < 11)
          img.At(x, y) = sackLit;
      }
  // Coin mark on the sack.
  const Mask dollar = MaskOf({".#.", "###", "#..", "###", "..#", "###", ".#."});
  for (int y = 0; y < dollar.h; ++y)
    for (int x = 0; x < dollar.w; ++x)
      if (dollar.At(x, y)) Set(img, 7 + x, 7 + y, Rgb(230, 180, 30));
  Outline(img, kInk);
  // A coin peeking out beside it.
  FillCircle(img, 13.5f, 13.5f, 2.2f, kGoldMid);
  Set(img, 13, 12, Shade(kGoldMid, 1.6f));
  return img;
}

// ---- robot ---------------------------------------------------------------

// One frame of the robot facing right, 16 x 16, wheels resting on row 13.
Image Robot(int frame, bool digging) {
  Image img(16, 16);
  const Px body = kRobot, bodyLit = Shade(kRobot, 1.35f), bodyDark = Shade(kRobot, 0.7f);
  const int bob = digging ? (frame % 2) : 0;  // the drill shakes the body
  // Chassis and cab.
  FillRect(img, 1, 6 + bob, 10, 5, body);
  FillRect(img, 4, 3 + bob, 6, 3, body);
  HLine(img, 4, 9, 3 + bob, bodyLit);
  HLine(img, 1, 10, 6 + bob, bodyLit);
  HLine(img, 1, 10, 10 + bob, bodyDark);
  // Window.
  FillRect(img, 6, 4 + bob, 3, 2, kGlass);
  Set(img, 6, 4 + bob, Shade(kGlass, 1.6f));
  // Hazard stripe.
  for (int x = 1; x < 11; ++x)
    if ((x + frame * (digging ? 1 : 0)) % 3 == 0) Set(img, x, 8 + bob, Rgb(40, 36, 30));
  // Track with rounded ends round three wheels; the treads and hub marks move with the frame.
  const Px rubber = Rgb(46, 46, 52), tread = Rgb(84, 84, 94);
  FillRect(img, 1, 11, 10, 3, rubber);
  Set(img, 0, 12, rubber);
  Set(img, 11, 12, rubber);
  for (int x = 1; x <= 10; ++x) {
    if ((x + frame) % 2 == 0) Set(img, x, 11, tread);
    if ((x - frame + 8) % 2 == 0) Set(img, x, 13, tread);
  }
  for (int w = 0; w < 3; ++w) {
    const int cx = 2 + w * 3;
    Set(img, cx, 12, Rgb(160, 160, 172));
    Set(img, cx + 1, 12, Rgb(116, 116, 128));
    Set(img, cx + (frame % 2), 12, Rgb(220, 220, 230));
  }
  // Exhaust stack at the back; a puff of smoke rises from it while moving.
  VLine(img, 2, 3 + bob, 5 + bob, Rgb(70, 70, 78));
  Set(img, 2, 3 + bob, Rgb(120, 120, 130));
  if (!digging) Set(img, 2 + (frame % 2), 1 - (frame / 2) % 2, Rgb(200, 200, 210, 180));
  // Head lamp on the cab.
  Set(img, 5, 2 + bob, Rgb(255, 236, 120));
  // Drill cone pointing right; its thread runs along as it spins.
  const Px steel = Rgb(176, 184, 196), steelDark = Rgb(100, 108, 120);
  for (int x = 11; x <= 15; ++x) {
    const int half = (15 - x + 1) / 2 + (x == 11 ? 1 : 0);
    for (int y = 8 - half; y <= 8 + half; ++y) {
      const bool thread = ((x + y + frame * (digging ? 2 : 1)) % 3) == 0;
      Set(img, x, y + bob, thread ? steelDark : steel);
    }
  }
  Set(img, 11, 6 + bob, Rgb(220, 228, 236));
  Outline(img, kInk);
  if (digging) {
    // Flying dirt around the tip.
    const Px dirt = Rgb(150, 104, 60);
    const int bits[4][3][2] = {{{14, 4}, {13, 12}, {15, 2}},
                               {{15, 5}, {12, 13}, {14, 2}},
                               {{13, 3}, {15, 12}, {12, 1}},
                               {{15, 4}, {14, 13}, {13, 2}}};
    for (auto& b : bits[frame % 4])
      if (!A(img.At(b[0], b[1]))) Set(img, b[0], b[1], dirt);
  }
  return img;
}

// ---- surface -------------------------------------------------------------

// 3 x 5 capitals for the building signs.
const Mask& Glyph(char c) {
  static const Mask blank = MaskOf({"...", "...", "...", "...", "..."});
  static const std::unordered_map<char, Mask> font = {
      {'A', MaskOf({".#.", "#.#", "###", "#.#", "#.#"})}, {'B', MaskOf({"##.", "#.#", "##.", "#.#", "##."})},
      {'E', MaskOf({"###", "#..", "##.", "#..", "###"})}, {'G', MaskOf({".##", "#..", "#.#", "#.#", ".##"})},
      {'H', MaskOf({"#.#", "#.#", "###", "#.#", "#.#"})}, {'K', MaskOf({"#.#", "#.#", "##.", "#.#", "#.#"})},
      {'N', MaskOf({"#.#", "###", "###", "###", "#.#"})}, {'O', MaskOf({".#.", "#.#", "#.#", "#.#", ".#."})},
      {'P', MaskOf({"##.", "#.#", "##.", "#..", "#.."})}, {'S', MaskOf({".##", "#..", ".#.", "..#", "##."})},
      {'V', MaskOf({"#.#", "#.#", "#.#", "#.#", ".#."})}, {'$', MaskOf({".#.", "###", "##.", ".##", "###"})},
  };
  auto it = font.find(c);
  return it == font.end() ? blank : it->second;
}

void Text(Image& img, std::string_view text, int x, int y, Px c) {
  for (char ch : text) {
    const Mask& g = Glyph(ch);
    for (int j = 0; j < g.h; ++j)
      for (int i = 0; i < g.w; ++i)
        if (g.At(i, j)) Set(img, x + i, y + j, c);
    x += 4;
  }
}

int TextWidth(std::string_view text) { return static_cast<int>(text.size()) * 4 - 1; }

// Pivot height that puts the building's floor (its bottom edge) on the grass
// top when its object stands at the robot's surface height.
float BuildingPivotY(int height) {
  return (Art::kGroundY - Art::kGrassTopY) * Art::kPixelsPerUnit / static_cast<float>(height);
}

void Sign(Image& img, std::string_view text, int cx, int y, Px board, Px ink) {
  const int w = TextWidth(text) + 4;
  const int x = cx - w / 2;
  FillRect(img, x, y, w, 9, board);
  HLine(img, x, x + w - 1, y, Shade(board, 1.3f));
  HLine(img, x, x + w - 1, y + 8, Shade(board, 0.6f));
  Text(img, text, x + 2, y + 2, ink);
}

Image GasStation() {
  Image img(48, 30);
  const Px red = Rgb(210, 50, 44), white = Rgb(240, 236, 226), concrete = Rgb(150, 146, 140);
  // Canopy on two posts.
  FillRect(img, 1, 2, 46, 6, red);
  HLine(img, 1, 46, 2, Shade(red, 1.3f));
  HLine(img, 1, 46, 5, white);
  HLine(img, 1, 46, 7, Shade(red, 0.6f));
  FillRect(img, 3, 8, 3, 21, concrete);
  FillRect(img, 42, 8, 3, 21, concrete);
  VLine(img, 3, 8, 28, Shade(concrete, 1.2f));
  // Kiosk at the back.
  FillRect(img, 26, 12, 14, 17, Rgb(220, 210, 190));
  FillRect(img, 28, 14, 5, 5, kGlass);
  FillRect(img, 35, 17, 4, 12, Rgb(120, 80, 50));
  // Two pumps.
  for (int p = 0; p < 2; ++p) {
    const int x = 9 + p * 8;
    FillRect(img, x, 14, 5, 15, red);
    FillRect(img, x + 1, 16, 3, 3, Rgb(40, 40, 50));
    Set(img, x + 2, 17, Rgb(120, 255, 120));
    VLine(img, x, 14, 28, Shade(red, 1.3f));
    VLine(img, x + 5, 18, 24, Rgb(30, 30, 30));  // hose
    Set(img, x + 6, 24, Rgb(30, 30, 30));
  }
  // Floor slab.
  FillRect(img, 0, 29, 48, 1, Shade(concrete, 0.7f));
  Outline(img, kInk);
  Sign(img, "GAS", 24, 0, white, red);
  return img;
}

Image Store() {
  Image img(48, 32);
  const Px wall = Rgb(226, 200, 150), green = Rgb(50, 150, 80), white = Rgb(240, 240, 232);
  FillRect(img, 2, 8, 44, 24, wall);
  VLine(img, 2, 8, 31, Shade(wall, 1.2f));
  VLine(img, 45, 8, 31, Shade(wall, 0.75f));
  // Striped awning.
  for (int x = 0; x < 48; ++x) {
    const Px c = (x / 4) % 2 ? white : green;
    VLine(img, x, 10, 14, c);
    if (x % 4 == 1) Set(img, x, 15, c);
  }
  HLine(img, 0, 47, 10, Shade(green, 1.3f));
  // Shop window with wares and a door.
  FillRect(img, 5, 18, 22, 11, kGlass);
  for (int k = 0; k < 5; ++k) FillRect(img, 7 + k * 4, 24, 2, 4, kMineralColors[(k * 5 + 1) % 18]);
  HLine(img, 5, 26, 23, Shade(kGlass, 0.7f));
  Set(img, 6, 19, Shade(kGlass, 1.6f));
  FillRect(img, 32, 17, 9, 15, Rgb(120, 76, 44));
  Set(img, 39, 24, kGoldMid);
  FillRect(img, 33, 18, 7, 5, Shade(kGlass, 0.9f));
  Outline(img, kInk);
  Sign(img, "SHOP", 24, 1, Rgb(60, 60, 70), white);
  return img;
}

Image TeleportBase() {
  Image img(22, 28);
  const Px metal = Rgb(110, 120, 140), glow = Rgb(140, 220, 255), core = Rgb(230, 250, 255);
  // Pad and two pylons carrying an arch.
  FillRect(img, 0, 24, 22, 4, metal);
  HLine(img, 0, 21, 24, Shade(metal, 1.4f));
  for (int x = 2; x < 20; x += 4) Set(img, x, 26, glow);
  FillRect(img, 1, 6, 3, 18, metal);
  FillRect(img, 18, 6, 3, 18, metal);
  VLine(img, 1, 6, 23, Shade(metal, 1.3f));
  for (int x = 2; x <= 19; ++x) {
    const float t = (x - 10.5f) / 8.5f;
    const int y = 6 - static_cast<int>(std::lround(4.0f * (1 - t * t)));
    FillRect(img, x, y, 1, 3, metal);
    Set(img, x, y, Shade(metal, 1.4f));
  }
  // The field between the pylons.
  for (int y = 8; y < 24; ++y)
    for (int x = 4; x < 18; ++x) {
      const float d = std::abs(x - 10.5f) / 7.0f;
      const int a = static_cast<int>(200 * (1 - d)) + 30;
      Set(img, x, y, WithAlpha(((x + y) % 4 == 0) ? core : glow, std::clamp(a, 30, 230)));
    }
  VLine(img, 10, 9, 23, core);
  VLine(img, 11, 9, 23, core);
  Outline(img, kInk);
  // Lamps on the pylons.
  Set(img, 2, 8, Rgb(255, 80, 80));
  Set(img, 19, 8, Rgb(255, 80, 80));
  return img;
}

Image Bank() {
  Image img(48, 32);
  const Px stone = Rgb(214, 210, 196), stoneDark = Rgb(160, 154, 140), roof = Rgb(120, 110, 100);
  // Pediment.
  for (int y = 2; y < 10; ++y) {
    const int half = (y - 2) * 3;
    HLine(img, 24 - half - 1, 24 + half, y, stone);
  }
  HLine(img, 1, 46, 10, roof);
  HLine(img, 1, 46, 11, stoneDark);
  // Columns on a stepped base.
  FillRect(img, 3, 12, 42, 16, Rgb(180, 176, 164));
  for (int c = 0; c < 5; ++c) {
    const int x = 5 + c * 8;
    FillRect(img, x, 12, 4, 16, stone);
    VLine(img, x, 12, 27, Shade(stone, 1.15f));
    VLine(img, x + 3, 12, 27, stoneDark);
    HLine(img, x - 1, x + 4, 12, Shade(stone, 1.1f));
  }
  FillRect(img, 21, 18, 6, 10, Rgb(90, 60, 40));  // door between the middle columns
  FillRect(img, 1, 28, 46, 2, stoneDark);
  FillRect(img, 0, 30, 48, 2, Shade(stoneDark, 0.8f));
  Outline(img, kInk);
  // Gold coin in the pediment.
  FillCircle(img, 24.0f, 7.0f, 2.2f, kGoldMid);
  Set(img, 23, 6, Shade(kGoldMid, 1.6f));
  Sign(img, "BANK", 24, 14, Rgb(60, 60, 70), kGoldMid);
  return img;
}

Image Home() {
  Image img(48, 32);
  const Px wall = Rgb(230, 220, 200), roof = Rgb(170, 60, 50), wood = Rgb(130, 80, 44);
  // Roof with chimney.
  FillRect(img, 34, 1, 4, 8, Rgb(150, 90, 70));
  for (int y = 2; y < 14; ++y) {
    const int half = 6 + (y - 2) * 2;
    HLine(img, 24 - half, 23 + half, y, (y % 3 == 0) ? Shade(roof, 0.8f) : roof);
  }
  FillRect(img, 4, 14, 40, 18, wall);
  VLine(img, 4, 14, 31, Shade(wall, 1.1f));
  VLine(img, 43, 14, 31, Shade(wall, 0.8f));
  HLine(img, 4, 43, 14, Shade(wall, 0.7f));
  // Door and two windows with warm light.
  FillRect(img, 21, 20, 7, 12, wood);
  Set(img, 26, 26, kGoldMid);
  const Px lamp = Rgb(255, 220, 120);
  for (int w = 0; w < 2; ++w) {
    const int x = w ? 32 : 8;
    FillRect(img, x, 18, 8, 7, lamp);
    HLine(img, x, x + 7, 21, wood);
    VLine(img, x + 3, 18, 24, wood);
  }
  Outline(img, kInk);
  Sign(img, "SAVE", 24, 5, Rgb(240, 236, 226), Rgb(60, 60, 70));
  return img;
}

// The sky behind the surface, 20 units wide, repeating seamlessly left-right:
// every feature is periodic in the tile width.
Image Sky() {
  constexpr int w = 320, h = 176;
  Image img(w, h);
  const Px top = Art::kSkyTopRgba, horizon = Rgb(176, 226, 250);
  constexpr int bands = 8;
  for (int y = 0; y < h; ++y) {
    // Banded gradient with an ordered dither between bands, pixel-art style.
    const float t = static_cast<float>(y) / (h - 1);
    const float b = t * bands;
    const int band = static_cast<int>(b);
    const float frac = b - band;
    for (int x = 0; x < w; ++x) {
      static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
      const bool next = frac * 16 > bayer[y % 4][x % 4] + 8;  // only the upper half of a band dithers
      const int k = std::min(band + (next ? 1 : 0), bands);
      img.At(x, y) = Mix(top, horizon, static_cast<float>(k) / bands);
    }
  }
  // Clouds: clusters of discs, drawn at x, x - w and x + w so they wrap.
  struct Cloud {
    float x, y, s;
  };
  const Cloud clouds[] = {{30, 40, 1.0f},  {120, 24, 0.8f},  {200, 60, 1.2f},
                          {300, 30, 0.9f}, {250, 110, 0.7f}, {80, 100, 0.9f}};
  for (const Cloud& c : clouds)
    for (int wrap = -1; wrap <= 1; ++wrap) {
      const float cx = c.x + wrap * w;
      Image cloud(w, h);
      const float r = 6 * c.s;
      FillCircle(cloud, cx - 1.6f * r, c.y + 0.4f * r, r * 0.9f, Rgb(236, 244, 252));
      FillCircle(cloud, cx, c.y, r * 1.3f, Rgb(250, 252, 255));
      FillCircle(cloud, cx + 1.6f * r, c.y + 0.5f * r, r, Rgb(240, 246, 252));
      FillCircle(cloud, cx + 0.6f * r, c.y + 0.7f * r, r * 1.1f, Rgb(244, 248, 254));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          if (!A(cloud.At(x, y))) continue;
          // Flat cloud bottoms in a shade of blue-grey.
          const bool under = y > c.y + 0.9f * r;
          img.At(x, y) = under ? Rgb(206, 220, 238) : cloud.At(x, y);
        }
    }
  // Two hill ranges on the horizon, heights built from sines whose periods divide the width.
  const float pi2 = 6.2831853f;
  for (int x = 0; x < w; ++x) {
    const float u = pi2 * x / w;
    const float far = 22 + 6 * std::sin(2 * u + 0.5f) + 3 * std::sin(5 * u + 1.3f) + 1.5f * std::sin(11 * u);
    const float near = 12 + 4 * std::sin(3 * u + 2.0f) + 2 * std::sin(7 * u + 0.3f);
    for (int y = 0; y < h; ++y) {
      const float fromBottom = static_cast<float>(h - 1 - y);
      if (fromBottom < near) {
        img.At(x, y) = fromBottom > near - 1 ? Rgb(110, 180, 80) : Rgb(76, 150, 64);
      } else if (fromBottom < far) {
        img.At(x, y) = fromBottom > far - 1 ? Rgb(150, 196, 190) : Rgb(120, 170, 170);
      }
    }
  }
  return img;
}

Image Explosion() {
  Image img(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const float dx = x + 0.5f - 8, dy = y + 0.5f - 8;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float ang = std::atan2(dy, dx);
      const float edge = 6.0f + 1.6f * std::sin(ang * 7) + Noise01(x, y, 131) * 0.8f;  // spiky rim
      if (d > edge) continue;
      Px c = Rgb(230, 70, 20);
      if (d < edge * 0.35f)
        c = Rgb(255, 250, 200);
      else if (d < edge * 0.6f)
        c = Rgb(255, 220, 60);
      else if (d < edge * 0.82f)
        c = Rgb(255, 140, 30);
      img.At(x, y) = c;
    }
  Outline(img, Rgb(60, 30, 20, 220));
  return img;
}

Image CellSelected() {
  Image img(16, 16);
  const Px c = Rgb(255, 240, 90), dark = Rgb(40, 30, 10);
  // Corner brackets, dark backed so they read on any ground.
  for (int k = 0; k < 5; ++k) {
    Set(img, k, 0, c), Set(img, 0, k, c), Set(img, 15 - k, 0, c), Set(img, 15, k, c);
    Set(img, k, 15, c), Set(img, 0, 15 - k, c), Set(img, 15 - k, 15, c), Set(img, 15, 15 - k, c);
    Set(img, k + 1, 1, dark), Set(img, 1, k + 1, dark), Set(img, 14 - k, 1, dark), Set(img, 14, k + 1, dark);
    Set(img, k + 1, 14, dark), Set(img, 1, 14 - k, dark), Set(img, 14 - k, 14, dark),
        Set(img, 14, 14 - k, dark);
  }
  // A faint full frame between the corners.
  for (int k = 5; k < 11; ++k) {
    Set(img, k, 0, WithAlpha(c, 110)), Set(img, 0, k, WithAlpha(c, 110));
    Set(img, k, 15, WithAlpha(c, 110)), Set(img, 15, k, WithAlpha(c, 110));
  }
  return img;
}

// ---- HUD icons -----------------------------------------------------------

Image IconCoin() {
  Image img(16, 16);
  FillCircle(img, 8, 8, 6.5f, Shade(kGoldMid, 0.75f));
  FillCircle(img, 7.6f, 7.6f, 5.6f, kGoldMid);
  FillCircle(img, 7.6f, 7.6f, 4.0f, Shade(kGoldMid, 0.9f));
  const Mask dollar = MaskOf({".#.", "###", "#..", "###", "..#", "###", ".#."});
  for (int y = 0; y < dollar.h; ++y)
    for (int x = 0; x < dollar.w; ++x)
      if (dollar.At(x, y)) Set(img, 6 + x, 4 + y, Shade(kGoldMid, 1.5f));
  Set(img, 4, 4, Rgb(255, 255, 230));
  Outline(img, kInk);
  return img;
}

Image IconFuel() {
  Image img(16, 16);
  const Px red = Rgb(214, 54, 44);
  // Jerry can with a handle and a spout.
  FillRect(img, 3, 4, 10, 11, red);
  FillRect(img, 5, 2, 5, 2, red);
  FillRect(img, 6, 2, 3, 1, 0);
  FillRect(img, 11, 1, 2, 3, Rgb(150, 150, 160));
  Line(img, 4, 13, 11, 6, Shade(red, 0.7f));
  Line(img, 4, 6, 11, 13, Shade(red, 0.7f));
  VLine(img, 3, 4, 14, Shade(red, 1.35f));
  HLine(img, 3, 12, 4, Shade(red, 1.35f));
  Outline(img, kInk);
  return img;
}

Image IconCargo() {
  Image img(16, 16);
  // A wooden crate.
  FillRect(img, 2, 3, 12, 11, kWood);
  HLine(img, 2, 13, 3, Shade(kWood, 1.35f));
  HLine(img, 2, 13, 8, Shade(kWood, 0.7f));
  Line(img, 3, 4, 12, 12, Shade(kWood, 0.7f));
  VLine(img, 2, 3, 13, Shade(kWood, 1.2f));
  VLine(img, 13, 3, 13, Shade(kWood, 0.6f));
  Outline(img, kInk);
  return img;
}

Image IconDrill(bool on) {
  Image img(16, 16);
  // A drill bit pointing down on a round badge: green when on, grey and struck through when off.
  const Px badge = on ? Rgb(60, 170, 80) : Rgb(110, 110, 118);
  FillCircle(img, 8, 8, 7.4f, Shade(badge, 0.7f));
  FillCircle(img, 7.6f, 7.6f, 6.6f, badge);
  const Px steel = Rgb(206, 212, 222), dark = Rgb(96, 104, 118), chuck = Rgb(70, 74, 84);
  FillRect(img, 5, 2, 6, 2, chuck);
  HLine(img, 5, 10, 2, Rgb(120, 124, 134));
  for (int y = 4; y <= 13; ++y) {
    const int half = (13 - y) * 3 / 9;  // 3 at the chuck down to 0 at the tip
    for (int x = 8 - half - 1; x <= 7 + half + 1; ++x) {
      if (y == 13 && x != 7 && x != 8) continue;
      const bool thread = (x + 2 * y) % 6 < 2;  // diagonal flutes of the spiral
      Set(img, x, y, thread ? dark : steel);
    }
  }
  Outline(img, kInk);
  if (!on) {
    for (int k = 0; k < 12; ++k) {
      Set(img, 2 + k, 13 - k, Rgb(230, 40, 40));
      Set(img, 3 + k, 13 - k, Rgb(230, 40, 40));
      Set(img, 2 + k, 14 - k, Rgb(120, 16, 16));
    }
  } else {
    Set(img, 4, 4, Shade(badge, 1.6f));
  }
  return img;
}

Image IconBomb() {
  Image img(16, 16);
  FillCircle(img, 7, 9.5f, 5.5f, Rgb(50, 50, 62));
  FillRect(img, 9, 3, 3, 3, Rgb(90, 90, 100));
  Set(img, 4, 7, Rgb(150, 150, 170));
  Set(img, 5, 6, Rgb(120, 120, 140));
  Outline(img, kInk);
  Set(img, 12, 2, Rgb(160, 110, 60));
  Set(img, 13, 1, Rgb(255, 220, 80));
  Set(img, 14, 0, Rgb(255, 140, 40));
  Set(img, 14, 2, Rgb(255, 140, 40));
  Set(img, 12, 0, Rgb(255, 200, 60));
  return img;
}

Image IconTeleport() {
  Image img(16, 16);
  const Px p = Rgb(150, 90, 255);
  FillCircle(img, 8, 8, 6.8f, p);
  FillCircle(img, 8, 8, 4.6f, Rgb(90, 200, 255));
  FillCircle(img, 8, 8, 2.4f, Rgb(240, 250, 255));
  for (int k = 0; k < 16; k += 3) Set(img, k, (k * 5) % 16, WithAlpha(Rgb(255, 255, 255), 0));
  Outline(img, kInk);
  Set(img, 4, 3, Rgb(230, 210, 255));
  return img;
}

Image IconMap() {
  Image img(16, 16);
  const Px paper = Rgb(232, 214, 170);
  // Three folded panels.
  for (int p = 0; p < 3; ++p) {
    const int x = 1 + p * 5;
    const int y = p % 2 ? 3 : 2;
    FillRect(img, x, y, 5, 11, p % 2 ? Shade(paper, 0.85f) : paper);
  }
  Line(img, 2, 10, 6, 6, Rgb(90, 140, 200));
  Line(img, 6, 6, 10, 9, Rgb(90, 140, 200));
  Line(img, 11, 5, 13, 7, Rgb(200, 40, 40));
  Line(img, 13, 5, 11, 7, Rgb(200, 40, 40));
  Outline(img, kInk);
  return img;
}

Image IconPause() {
  Image img(16, 16);
  FillRect(img, 3, 2, 4, 12, Rgb(240, 240, 240));
  FillRect(img, 9, 2, 4, 12, Rgb(240, 240, 240));
  VLine(img, 6, 2, 13, Rgb(180, 180, 190));
  VLine(img, 12, 2, 13, Rgb(180, 180, 190));
  Outline(img, kInk);
  return img;
}

Image IconCargoButton() {
  Image img(16, 16);
  // A mine cart heaped with ore.
  const Px cart = Rgb(120, 130, 150);
  FillCircle(img, 7, 7.5f, 3.5f, kMineralColors[5]);
  FillCircle(img, 10, 8, 2.5f, kMineralColors[8]);
  FillCircle(img, 4.5f, 8.5f, 2.2f, kMineralColors[12]);
  for (int y = 8; y < 13; ++y) HLine(img, 1 + (y - 8) / 2, 14 - (y - 8) / 2, y, cart);
  HLine(img, 1, 14, 8, Shade(cart, 1.35f));
  FillCircle(img, 5, 13.5f, 1.6f, Rgb(50, 50, 56));
  FillCircle(img, 11, 13.5f, 1.6f, Rgb(50, 50, 56));
  Outline(img, kInk);
  return img;
}

Image IconArrow(int dir) {
  // Drawn pointing right, then turned.
  Image img(16, 16);
  const Px c = Rgb(240, 240, 240), shade = Rgb(190, 196, 206);
  FillRect(img, 2, 6, 6, 4, c);
  for (int x = 8; x < 15; ++x) {
    const int half = 14 - x;
    VLine(img, x, 8 - half - 1, 7 + half + 1, c);
  }
  HLine(img, 2, 7, 9, shade);
  for (int x = 8; x < 15; ++x) Set(img, x, 7 + (14 - x) + 1, shade);
  Outline(img, kInk);
  for (int k = 0; k < dir; ++k) img = RotateCw(img);
  return img;
}

Image MineralUnknown() {
  Image img(16, 16);
  // A grey rough stone with a question mark: a mineral not found yet.
  const Mask stone = MaskOf({"....####....", "..########..", ".##########.", "############", "############",
                             "############", "############", ".##########.", "..########..", "....####...."});
  DrawGem(img, stone, 2, 3, Rgb(112, 112, 122));
  const Mask q = MaskOf({".###.", "#...#", "...#.", "..#..", ".....", "..#.."});
  for (int y = 0; y < q.h; ++y)
    for (int x = 0; x < q.w; ++x)
      if (q.At(x, y)) Set(img, 6 + x, 5 + y, Rgb(245, 245, 245));
  return img;
}

}  // namespace

const std::vector<std::string>& Art::CellMaterialNames() {
  static const std::vector<std::string> names = {
      "spriteGrass",     "spriteGrassBg",    "spriteDirt_0",   "spriteDirt_1",   "spriteDirt_2",
      "spriteDirt_3",    "spriteDirt_Bg",    "spriteStone_0",  "spriteStone_1",  "spriteCoal",
      "spriteCopper",    "spriteIron",       "spriteSilver",   "spriteLapis",    "spriteGold",
      "spriteDiamond",   "spritePlatinum",   "spriteSapphire", "spriteEmerland", "spriteTopaz",
      "spriteAmethyst",  "spriteRuby",       "spriteTungsten", "spriteMithrill", "spriteAdamantite",
      "spriteMysterite", "spriteSpectralite"};
  return names;
}

const std::vector<std::string>& Art::SubItemNames() {
  static const std::vector<std::string> names = {"spriteTeleportStone", "spriteTeleportStoneGold",
                                                 "spriteGoldChest",     "spriteSilverChest",
                                                 "spriteGoldKey",       "spriteSilverKey",
                                                 "spriteTubeLR",        "spriteTubeTB",
                                                 "spriteTubeTR",        "spriteTubeRB",
                                                 "spriteTubeBL",        "spriteTubeLT",
                                                 "spriteCoinBag"};
  return names;
}

const std::vector<std::string>& Art::IconNames() {
  static const std::vector<std::string> names = {
      "spriteIconCoin",      "spriteIconFuel",        "spriteIconCargo",    "spriteDrillEneabled",
      "spriteDrillDisabled", "spriteIconBomb",        "spriteIconTeleport", "spriteIconMap",
      "spriteIconPause",     "spriteIconCargoButton", "spriteArrowLeft",    "spriteArrowRight",
      "spriteArrowUp",       "spriteArrowDown",       "spriteMineralUnkown"};
  return names;
}

Art::Art() { Build(); }

const Art& Art::Shared() {
  static const Art art;
  return art;
}

const engine::Sprite* Art::Add(const std::string& name, const Image& img, float pivotX, float pivotY) {
  // Shelf packing: left to right, a new shelf when the row is full, a new page when the page is.
  const int w = img.width + 2 * kPad, h = img.height + 2 * kPad;
  if (pages_.empty() || shelfX_ + w > kPageSize) {
    shelfX_ = 0;
    shelfY_ += shelfH_;
    shelfH_ = 0;
  }
  if (pages_.empty() || shelfY_ + h > kPageSize) {
    pages_.emplace_back(kPageSize, kPageSize, 0u);
    shelfX_ = shelfY_ = shelfH_ = 0;
  }
  Image& page = pages_.back();
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) page.At(shelfX_ + kPad + x, shelfY_ + kPad + y) = img.At(x, y);
  auto sprite = std::make_unique<engine::Sprite>();
  sprite->name = name;
  sprite->texture = static_cast<int>(pages_.size()) - 1;
  sprite->x = shelfX_ + kPad;
  sprite->y = shelfY_ + kPad;
  sprite->w = img.width;
  sprite->h = img.height;
  sprite->pixelsPerUnit = static_cast<float>(kPixelsPerUnit);
  sprite->pivotX = pivotX;
  sprite->pivotY = pivotY;
  shelfX_ += w;
  shelfH_ = std::max(shelfH_, h);
  const engine::Sprite* raw = sprite.get();
  owned_.push_back(std::move(sprite));
  all_.push_back(raw);
  byName_[name] = raw;
  return raw;
}

std::vector<const engine::Sprite*> Art::Collect(const std::vector<std::string>& names) const {
  std::vector<const engine::Sprite*> out;
  for (const std::string& n : names) out.push_back(byName_.at(n));
  return out;
}

void Art::Build() {
  // The sky first: the widest picture opens the first shelf.
  Add("spriteSky", Sky(), 0.5f, 0.0f);

  const std::vector<std::string>& materials = CellMaterialNames();
  Add(materials[0], Grass());
  Add(materials[1], GrassBg());
  Add(materials[2], Dirt0());
  Add(materials[3], Dirt1());
  Add(materials[4], Dirt2());
  Add(materials[5], Dirt3());
  Add(materials[6], DirtBg());
  Add(materials[7], Stone0());
  Add(materials[8], Stone1());
  for (int m = 0; m < 18; ++m) Add(materials[9 + m], Mineral(m));
  Add("spriteUnknown", Unknown());
  cellMaterials_ = Collect(materials);
  minerals_.assign(cellMaterials_.begin() + 9, cellMaterials_.end());

  for (int s = 0; s < 4; ++s) cracks_.push_back(Add("spriteCrack_" + std::to_string(s), Crack(s)));

  const std::vector<std::string>& items = SubItemNames();
  Add(items[0], TeleportStone(Rgb(120, 100, 255), false));
  Add(items[1], TeleportStone(kGoldMid, true));
  Add(items[2], Chest(kGoldMid));
  Add(items[3], Chest(kSilverMid));
  Add(items[4], Key(kGoldMid, true));
  Add(items[5], Key(kSilverMid, false));
  Add(items[6], Tube(true, false, true, false));   // LR
  Add(items[7], Tube(false, true, false, true));   // TB
  Add(items[8], Tube(false, true, true, false));   // TR
  Add(items[9], Tube(false, false, true, true));   // RB
  Add(items[10], Tube(true, false, false, true));  // BL
  Add(items[11], Tube(true, true, false, false));  // LT
  Add(items[12], CoinBag());
  subItems_ = Collect(items);

  // Sideways frames stand on their wheels: the pivot sits so that at the
  // robot's surface height the wheels touch the grass top.
  for (int f = 0; f < kRobotFrames; ++f) {
    const Image drive = Robot(f, false), dig = Robot(f, true);
    int lowest = 0;
    for (int y = 0; y < drive.height; ++y)
      for (int x = 0; x < drive.width; ++x)
        if (A(drive.At(x, y))) lowest = y;
    const float sidePivotY =
        ((Art::kGroundY - Art::kGrassTopY) * kPixelsPerUnit + static_cast<float>(drive.height - 1 - lowest)) /
        static_cast<float>(drive.height);
    robotDriveSide_.push_back(Add("spriteDriveSide_" + std::to_string(f), drive, 0.5f, sidePivotY));
    robotDigSide_.push_back(Add("spriteDigSide_" + std::to_string(f), dig, 0.5f, sidePivotY));
    robotDrive_.push_back(Add("spriteDrive_" + std::to_string(f), RotateCw(drive)));
    robotDig_.push_back(Add("spriteDig_" + std::to_string(f), RotateCw(dig)));
  }

  const Image buildings[5] = {GasStation(), Store(), TeleportBase(), Bank(), Home()};
  for (size_t b = 0; b < kBuildings.size(); ++b)
    Add(kBuildings[b].name, buildings[b], 0.5f, BuildingPivotY(buildings[b].height));

  Add("spriteBombExplode", Explosion());
  Add("spriteCellSelected", CellSelected());

  const std::vector<std::string>& icons = IconNames();
  Add(icons[0], IconCoin());
  Add(icons[1], IconFuel());
  Add(icons[2], IconCargo());
  Add(icons[3], IconDrill(true));
  Add(icons[4], IconDrill(false));
  Add(icons[5], IconBomb());
  Add(icons[6], IconTeleport());
  Add(icons[7], IconMap());
  Add(icons[8], IconPause());
  Add(icons[9], IconCargoButton());
  Add(icons[10], IconArrow(2));  // left
  Add(icons[11], IconArrow(0));  // right
  Add(icons[12], IconArrow(3));  // up
  Add(icons[13], IconArrow(1));  // down
  Add(icons[14], MineralUnknown());
}

const engine::Sprite* Art::Get(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  if (it == byName_.end()) {
    Log::Warning("Art:Get -> unknown picture : " + std::string(name));
    return nullptr;
  }
  return it->second;
}

bool Art::Has(std::string_view name) const { return byName_.count(std::string(name)) != 0; }

engine::Image Art::Cut(const engine::Sprite& sprite) const {
  Image out(sprite.w, sprite.h);
  if (sprite.texture < 0 || sprite.texture >= static_cast<int>(pages_.size())) return out;
  const Image& page = pages_[sprite.texture];
  for (int y = 0; y < sprite.h; ++y)
    for (int x = 0; x < sprite.w; ++x) out.At(x, y) = page.At(sprite.x + x, sprite.y + y);
  return out;
}

}  // namespace underdig
