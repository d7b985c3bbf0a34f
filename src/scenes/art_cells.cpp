#include "scenes/art_cells.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "scenes/art_draw.h"

namespace underdig::art {

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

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

}  // namespace underdig::art
