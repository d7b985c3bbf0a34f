/*
 * Paints the achievement badges: a shaded disc in the colour of the badge's group, then a small
 * picture on top, and for the depth and coin groups a short figure over that. Later layers cover
 * earlier ones, so the order of the calls decides what stays visible. The grey form is derived
 * from a finished badge, so a change to a badge's picture carries over to it.
 */
#include "scenes/art_badges.h"

#include <string>

#include "scenes/art_draw.h"
#include "scenes/art_interface.h"
#include "scenes/art_items.h"

namespace underdig::art {

namespace {

// Digits and K in three by five pixels: the figures on depth and coin badges.
const Mask& Glyph(char c) {
  static const Mask digits[10] = {
      MaskOf({"###", "#.#", "#.#", "#.#", "###"}), MaskOf({".#.", "##.", ".#.", ".#.", "###"}),
      MaskOf({"###", "..#", "###", "#..", "###"}), MaskOf({"###", "..#", "###", "..#", "###"}),
      MaskOf({"#.#", "#.#", "###", "..#", "..#"}), MaskOf({"###", "#..", "###", "..#", "###"}),
      MaskOf({"###", "#..", "###", "#.#", "###"}), MaskOf({"###", "..#", "..#", "..#", "..#"}),
      MaskOf({"###", "#.#", "###", "#.#", "###"}), MaskOf({"###", "#.#", "###", "..#", "###"})};
  static const Mask k = MaskOf({"#.#", "##.", "#..", "##.", "#.#"});
  // Takes only '0' to '9' and 'K'; any other character would index outside the table, so a new
  // kind of label needs its mask added first.
  return c == 'K' ? k : digits[c - '0'];
}

// A figure centred on x, its top at y, on a dark plate so it reads over any picture.
void Figure(Image& img, const std::string& text, int y, Px color) {
  // Each glyph takes three columns and a gap, less the last gap: "100K" is 4 * 4 - 1 = 15 wide, so
  // on a 24 pixel badge x0 is 4 and the plate covers columns 3 to 19.
  const int w = static_cast<int>(text.size()) * 4 - 1;
  const int x0 = (img.width - w) / 2;
  FillRect(img, x0 - 1, y - 1, w + 2, 7, Rgb(20, 14, 12, 230));
  for (size_t i = 0; i < text.size(); ++i) {
    const Mask& g = Glyph(text[i]);
    for (int gy = 0; gy < g.h; ++gy)
      for (int gx = 0; gx < g.w; ++gx)
        if (g.At(gx, gy)) Set(img, x0 + static_cast<int>(i) * 4 + gx, y + gy, color);
  }
}

// Draws a 16 x 16 picture over the medal, its top left at (ox, oy).
void Put(Image& img, const Image& pic, int ox, int oy) {
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      const Px p = pic.At(x, y);
      if (A(p) == 0) continue;
      // Half-clear pixels blend with what is already there. The colour is made opaque first, so
      // its alpha counts once, as the weight.
      const Px under = Inside(img, ox + x, oy + y) ? img.At(ox + x, oy + y) : 0u;
      Set(img, ox + x, oy + y,
          A(p) == 255 ? p : Mix(under, WithAlpha(p, 255), static_cast<float>(A(p)) / 255));
    }
}

Image Medal(Px color) {
  Image img(kBadgePixels, kBadgePixels);
  const float c = kBadgePixels / 2.0f;
  // Largest disc first: each smaller one leaves a ring of the last showing, a dark edge and then
  // the bright rim. The face sits half a pixel up and left, which leaves the rim thicker at the
  // lower right.
  FillCircle(img, c, c, 11.6f, Shade(color, 0.45f));
  FillCircle(img, c, c, 10.4f, color);
  FillCircle(img, c - 0.5f, c - 0.5f, 8.8f, Shade(color, 0.7f));
  // A glint on the rim, top left.
  Set(img, 5, 6, Shade(color, 1.6f));
  Set(img, 6, 5, Shade(color, 1.6f));
  Set(img, 6, 4, Shade(color, 1.4f));
  Set(img, 4, 6, Shade(color, 1.4f));
  return img;
}

Image Gem(Px color) {
  Image pic(16, 16);
  const Mask gem =
      MaskOf({"..####..", ".######.", "########", "########", ".######.", "..####..", "...##..."});
  DrawGem(pic, gem, 4, 4, color);
  return pic;
}

Image Hourglass() {
  Image pic(16, 16);
  const Px glass = Rgb(220, 236, 255), sand = Rgb(240, 200, 90), wood = kWood;
  FillRect(pic, 3, 2, 10, 2, wood);
  FillRect(pic, 3, 12, 10, 2, wood);
  for (int y = 4; y < 12; ++y) {
    const int half = y < 8 ? 11 - y - 4 : y - 4;  // narrowest in the middle
    HLine(pic, 8 - half - 1, 7 + half + 1, y, glass);
  }
  FillRect(pic, 6, 9, 4, 3, sand);
  Set(pic, 7, 7, sand), Set(pic, 8, 7, sand), Set(pic, 7, 8, sand);
  Outline(pic, kInk);
  return pic;
}

Image Shield() {
  Image pic(16, 16);
  const Px body = Rgb(90, 200, 110);
  for (int y = 2; y < 14; ++y) {
    // Ten pixels wide down to y = 7, then one less on each side per row: half is 4 at y = 8 and 1
    // at y = 11, columns 7 and 8.
    const int half = y < 8 ? 5 : 5 - (y - 7);
    HLine(pic, 8 - half, 7 + half, y, body);
  }
  // A cross of light over it.
  VLine(pic, 7, 4, 10, Shade(body, 1.5f));
  HLine(pic, 5, 9, 6, Shade(body, 1.5f));
  Outline(pic, kInk);
  return pic;
}

constexpr Px kTierColor = Rgb(70, 130, 210);
constexpr Px kDepthColor = Rgb(150, 96, 56);
constexpr Px kDeedColor = Rgb(70, 150, 90);
constexpr Px kCoinColor = Rgb(210, 160, 40);
constexpr Px kTimeColor = Rgb(150, 90, 190);

}  // namespace

Image Badge(int i) {
  // Indices into kMineralColors, in the same order as the mineral shapes, where Coal is 0.
  static constexpr int kTierMineral[4] = {1, 5, 12, 17};  // Copper, Gold, Ruby, Spectralite
  static const char* const kDepth[4] = {"100", "250", "500", "1K"};
  static const char* const kCoins[3] = {"1K", "10K", "100K"};
  if (i >= 0 && i < 4) {
    Image img = Medal(kTierColor);
    Put(img, Gem(kMineralColors[kTierMineral[i]]), 4, 4);
    return img;
  }
  if (i >= 4 && i < 8) {
    Image img = Medal(kDepthColor);
    // The picture sits high to make room for the figure, whose plate starts at row 14 and covers
    // the picture's lowest rows, so it must be drawn second.
    Put(img, IconArrow(1), 4, 1);
    Figure(img, kDepth[i - 4], 15, Rgb(255, 240, 200));
    return img;
  }
  if (i >= 14 && i < 17) {
    Image img = Medal(kCoinColor);
    Put(img, IconCoin(), 4, 1);
    Figure(img, kCoins[i - 14], 15, Rgb(255, 240, 160));
    return img;
  }
  Image img = Medal(i >= 17 ? kTimeColor : kDeedColor);
  switch (i) {
    case 8:
      Put(img, IconCargo(), 4, 4);
      break;
    case 9:
      Put(img, IconDrill(true), 4, 4);
      break;
    case 10:
      Put(img, Tube(true, false, true, false), 4, 4);
      break;
    case 11:
      Put(img, TeleportStone(false), 4, 4);
      break;
    case 12:
      Put(img, Key(kGoldMid, true), 4, 4);
      break;
    case 13:
      Put(img, Chest(true), 4, 5);
      // Drawn after the chest so that it lies in front where the two overlap.
      Put(img, IconBomb(), 8, 1);
      break;
    case 17:
      Put(img, Hourglass(), 4, 4);
      break;
    // Badge 18 lands here, on the time colour; so does any index outside the range.
    default:
      Put(img, Shield(), 4, 4);
  }
  return img;
}

Image Locked(const Image& badge) {
  Image out = badge;
  for (Px& p : out.pixels) {
    if (A(p) == 0) continue;
    const int grey = (R(p) * 3 + G(p) * 6 + B(p)) / 10;
    // Squeezes brightness into 40 to 142, so black parts still show as dark grey. The tier blue
    // (70, 130, 210) gives grey 120 and v = 40 + 48 = 88.
    const int v = 40 + grey * 2 / 5;
    p = Rgb(v, v, v, A(p));
  }
  return out;
}

}  // namespace underdig::art
