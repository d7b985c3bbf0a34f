#include "scenes/art_items.h"

#include <algorithm>
#include <cmath>

#include "scenes/art_draw.h"

namespace underdig::art {

namespace {

void Sparkle(Image& img, int x, int y) {
  const Px spark = Rgb(255, 255, 230);
  Set(img, x, y, spark);
  Set(img, x - 1, y, WithAlpha(spark, 150));
  Set(img, x + 1, y, WithAlpha(spark, 150));
  Set(img, x, y - 1, WithAlpha(spark, 150));
  Set(img, x, y + 1, WithAlpha(spark, 150));
}

}  // namespace

Image TeleportStone(bool golden) {
  Image img(16, 16);
  if (!golden) {
    // A standing crystal shard with a pointed top and a glowing rune cut
    // into it, on a bed of rubble.
    const Px stone = Rgb(112, 98, 220), glow = Rgb(170, 240, 255);
    for (int y = 1; y < 14; ++y) {
      const int half = y < 5 ? (y + 1) / 2 : 3;  // widens from the point, then straight
      HLine(img, 8 - half, 7 + half, y, stone);
      Set(img, 8 - half, y, Shade(stone, 1.3f));
      Set(img, 7 + half, y, Shade(stone, 0.65f));
    }
    VLine(img, 7, 2, 13, Shade(stone, 1.12f));  // the lit facet
    // The rune: an arrow rising through a bar.
    VLine(img, 8, 5, 11, glow);
    Set(img, 7, 6, glow);
    Set(img, 9, 6, glow);
    HLine(img, 6, 10, 9, glow);
    FillRect(img, 3, 14, 10, 1, Rgb(96, 90, 100));
    Set(img, 4, 13, Rgb(120, 114, 124));
    Set(img, 11, 13, Rgb(120, 114, 124));
    Outline(img, kInk);
    Sparkle(img, 2, 3);
    Sparkle(img, 13, 6);
    return img;
  }
  // The golden one: a wide cut crystal with a star rune, crowned with sparkles.
  const Mask gem = MaskOf({"....####....", "..########..", ".##########.", "############", "############",
                           ".##########.", "...######...", ".....##....."});
  DrawGem(img, gem, 2, 5, kGoldMid);
  const Px rune = Rgb(255, 252, 220);
  HLine(img, 6, 9, 8, rune);
  VLine(img, 8, 6, 10, rune);
  Set(img, 7, 7, rune);
  Set(img, 9, 9, rune);
  Sparkle(img, 2, 2);
  Sparkle(img, 8, 2);
  Sparkle(img, 14, 3);
  return img;
}

Image Chest(bool gold) {
  Image img(16, 16);
  if (gold) {
    // A treasure chest: arched lid, dark red wood, gold bands and a jewel lock.
    const Px wood = Rgb(150, 62, 40), band = kGoldMid;
    for (int y = 2; y < 8; ++y) {
      const int inset = y == 2 ? 4 : y == 3 ? 2 : y == 4 ? 1 : 0;
      HLine(img, 1 + inset, 14 - inset, y, Shade(wood, y < 4 ? 1.3f : 1.1f));
    }
    FillRect(img, 1, 8, 14, 6, wood);
    HLine(img, 1, 14, 8, Shade(wood, 0.6f));
    for (int x = 3; x < 14; x += 3) VLine(img, x, 9, 13, Shade(wood, 0.8f));
    VLine(img, 4, 3, 13, band);
    VLine(img, 11, 3, 13, band);
    HLine(img, 1, 14, 13, Shade(band, 0.7f));
    HLine(img, 3, 12, 7, Shade(band, 0.85f));
    FillRect(img, 6, 7, 4, 4, band);
    Set(img, 7, 8, Rgb(230, 30, 60));
    Set(img, 8, 8, Rgb(255, 120, 140));
    Set(img, 7, 9, Rgb(150, 10, 30));
    Set(img, 8, 9, Rgb(230, 30, 60));
    Set(img, 6, 7, Shade(band, 1.5f));
    Outline(img, kInk);
    return img;
  }
  // A strongbox: square, flat lid, riveted silver corners and a padlock.
  const Px wood = Rgb(168, 128, 84), metal = kSilverMid;
  FillRect(img, 3, 3, 10, 10, wood);
  HLine(img, 3, 12, 3, Shade(wood, 1.3f));
  HLine(img, 3, 12, 6, Shade(wood, 0.6f));
  for (int y = 8; y < 13; y += 2) HLine(img, 4, 11, y, Shade(wood, 0.85f));
  for (int cx : {3, 10})
    for (int cy : {3, 11}) {
      FillRect(img, cx, cy, 3, 2, metal);
      Set(img, cx + (cx == 3 ? 0 : 2), cy + (cy == 3 ? 0 : 1), Shade(metal, 1.3f));
    }
  FillRect(img, 7, 6, 2, 3, metal);
  // The padlock hanging from the hasp.
  FillRect(img, 6, 12, 4, 3, metal);
  Set(img, 6, 11, Shade(metal, 0.7f));
  Set(img, 9, 11, Shade(metal, 0.7f));
  HLine(img, 7, 8, 10, Shade(metal, 0.7f));
  Set(img, 7, 13, kInk);
  Set(img, 6, 12, Shade(metal, 1.3f));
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
