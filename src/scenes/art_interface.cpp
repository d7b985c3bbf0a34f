#include "scenes/art_interface.h"

#include <algorithm>
#include <cmath>

#include "scenes/art_draw.h"

namespace underdig::art {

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

namespace {
// Colours ring by ring from the edge in, for a 16 x 16 frame: ring 0 is the
// outer pixel line, ring 7 the middle. The four outer corner pixels stay
// clear and ring 1's corners take the outline, so the frame reads rounded.
template <class RingColour>
Image Frame16(RingColour ring) {
  Image img(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      img.At(x, y) = ring(x, y, std::min(std::min(x, y), std::min(15 - x, 15 - y)));
  for (int c : {0, 15}) {
    Set(img, c, 0, 0), Set(img, c, 15, 0);
    Set(img, c == 0 ? 1 : 14, 1, kInk), Set(img, c == 0 ? 1 : 14, 14, kInk);
  }
  return img;
}
}  // namespace

Image UiButtonFace() {
  // Light and neutral, so UiImage::color tints it to any colour: a bevel lit
  // from the top left, shaded to the bottom right, flat in the middle.
  const Px face = Rgb(218, 206, 186), light = Rgb(252, 246, 232), shade = Rgb(150, 136, 118),
           deep = Rgb(112, 98, 84);
  return Frame16([&](int x, int y, int ring) -> Px {
    if (ring == 0) return kInk;
    const bool lowRight = x + y > 15;  // which half of the diagonal a frame pixel is on
    if (ring == 1) return lowRight ? deep : light;
    if (ring == 2) return lowRight ? shade : face;
    return face;
  });
}

Image UiPanelFrame() {
  // A light rim around a dark, slightly see-through middle, with a rivet in
  // each corner.
  const Px rim = Rgb(226, 214, 188), mid = Rgb(150, 136, 112), inner = Rgb(22, 18, 26, 240),
           middle = Rgb(36, 32, 44, 228);
  Image img = Frame16([&](int, int, int ring) -> Px {
    switch (ring) {
      case 0:
        return kInk;
      case 1:
        return rim;
      case 2:
        return mid;
      case 3:
        return inner;
      default:
        return middle;
    }
  });
  for (int x : {2, 13})
    for (int y : {2, 13}) Set(img, x, y, rim);
  return img;
}

Image UiFocusFrame() {
  // A bright double ring around a clear middle, drawn over the focused
  // button: ink, gold, light, gold, ink from the edge in.
  const Px gold = Rgb(255, 196, 40), light = Rgb(255, 250, 214);
  return Frame16([&](int, int, int ring) -> Px {
    switch (ring) {
      case 0:
      case 4:
        return kInk;
      case 1:
      case 3:
        return gold;
      case 2:
        return light;
      default:
        return 0;
    }
  });
}

Image KeyCap() {
  // A key seen from above: dark edge, light top, a deeper lower lip, so a
  // hint reads as a key. Tinted by UiImage::color (grey for shoulders).
  Image img(12, 12);
  const Px top = Rgb(236, 232, 222), lip = Rgb(170, 162, 150);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const int ring = std::min(std::min(x, y), std::min(11 - x, 11 - y));
      img.At(x, y) = ring == 0 ? kInk : (y >= 9 ? lip : top);
    }
  for (int c : {0, 11})
    for (int r : {0, 11}) Set(img, c, r, 0);
  return img;
}

Image PadFace() {
  // A round face button of a controller, tinted to its colour.
  Image img(12, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const float dx = static_cast<float>(x) - 5.5f, dy = static_cast<float>(y) - 5.5f;
      const float d = dx * dx + dy * dy;
      if (d <= 36) img.At(x, y) = d > 25 ? kInk : Rgb(240, 240, 240);
    }
  return img;
}

}  // namespace underdig::art
