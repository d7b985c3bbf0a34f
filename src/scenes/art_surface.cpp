/*
 * Paints the surface pictures into Image buffers: five buildings and the sky behind them. Each
 * building function fills a new image from back to front, so a later shape covers an earlier one,
 * then calls Outline. What is drawn after Outline, such as the signs, the lamps and the bank's
 * coin, gets no ink edge of its own. Sign paints a board and passes its words to Text, which takes
 * each letter from Glyph. Sky lays down gradient, clouds and hills in that order, and its pieces
 * must match at the left and right edges.
 */
#include "scenes/art_surface.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "scenes/art.h"
#include "scenes/art_draw.h"

namespace underdig::art {

namespace {

// 3 x 5 capitals for the building signs.
const Mask& Glyph(char c) {
  // Stands in for a character the font lacks. It has the size of a real letter, so Text can treat
  // it like the others.
  static const Mask blank = MaskOf({"...", "...", "...", "...", "..."});
  // Built on the first call and kept, so the returned references stay valid. Besides '$' it holds
  // just the capitals that GAS, SHOP, BANK and SAVE need; a new sign word with other letters, or
  // with lower case, shows gaps until they are added here.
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
    // Three pixels of letter and one of gap. A blank glyph moves on just as far, so the letters
    // after it keep their places.
    x += 4;
  }
}

// The last letter has no gap after it, hence the minus one: "SHOP" takes 4 * 4 - 1 = 15 pixels.
// Empty text would give -1.
int TextWidth(std::string_view text) { return static_cast<int>(text.size()) * 4 - 1; }

// The board is centred on cx and fits the text with two pixels to spare on each side. "SHOP" at cx
// 24 gives w = 19 and x = 15, so it covers columns 15 to 33. The height of 9 is five rows of
// letter plus, above and below, one plain row and one shaded edge.
void Sign(Image& img, std::string_view text, int cx, int y, Px board, Px ink) {
  const int w = TextWidth(text) + 4;
  const int x = cx - w / 2;
  FillRect(img, x, y, w, 9, board);
  HLine(img, x, x + w - 1, y, Shade(board, 1.3f));
  HLine(img, x, x + w - 1, y + 8, Shade(board, 0.6f));
  Text(img, text, x + 2, y + 2, ink);
}

}  // namespace

float BuildingPivotY(int height) {
  // The distance from ground to grass top is turned into pixels, then into a fraction of the image
  // height. A taller picture therefore gets a smaller fraction for the same distance, and the
  // height passed in must be that of the picture drawn.
  return (Art::kGroundY - Art::kGrassTopY) * Art::kPixelsPerUnit / static_cast<float>(height);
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
    // The pumps start at columns 9 and 17. Each is 5 wide with its hose just outside, so a step of
    // 8 leaves room for the hose and its end at x + 6.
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
    // Stripes are four pixels wide, starting with green. The single pixel below each one, at its
    // second column, gives the awning a toothed hem.
    const Px c = (x / 4) % 2 ? white : green;
    VLine(img, x, 10, 14, c);
    if (x % 4 == 1) Set(img, x, 15, c);
  }
  HLine(img, 0, 47, 10, Shade(green, 1.3f));
  // Shop window with wares and a door.
  FillRect(img, 5, 18, 22, 11, kGlass);
  // Steps of 5 through the mineral colours give the five wares different ones: indices 1, 6, 11,
  // 16 and 3.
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
    // t runs from -1 at column 2 to 1 at column 19, and the parabola lifts the arch by up to 4
    // pixels: its top edge is on row 6 at the pylons and row 2 in the middle.
    const float t = (x - 10.5f) / 8.5f;
    const int y = 6 - static_cast<int>(std::lround(4.0f * (1 - t * t)));
    FillRect(img, x, y, 1, 3, metal);
    Set(img, x, y, Shade(metal, 1.4f));
  }
  // The field between the pylons.
  for (int y = 8; y < 24; ++y)
    for (int x = 4; x < 18; ++x) {
      // The field is densest in the middle and thins towards the pylons: alpha is 215 at column 10
      // and 44 at column 4. Every fourth diagonal takes the brighter core colour.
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
    // Each row is 3 pixels wider on both sides than the one above, from columns 23 to 24 on row 2
    // to columns 2 to 45 on row 9.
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
    // The half width grows from 6 on row 2 to 28 on row 13. The last two rows reach past the
    // 48-pixel image, so this relies on HLine cutting them off.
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
      // With frac at 0.75 the test is 12 > bayer + 8, which the four cells below 4 pass, so 4
      // pixels in 16 take the next band. Up to 0.5 none do. The 4-pixel pattern divides the width
      // of 320, so it also repeats across the seam.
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
      // The cloud gets an empty image of its own, so the alpha test below picks out just its
      // pixels and the shading of its underside leaves the sky alone.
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
    // The multipliers of u must be whole numbers: each sine then completes full cycles over the
    // width and the hills meet at the seam. A factor such as 2.5 would leave a step there.
    const float u = pi2 * x / w;
    const float far = 22 + 6 * std::sin(2 * u + 0.5f) + 3 * std::sin(5 * u + 1.3f) + 1.5f * std::sin(11 * u);
    const float near = 12 + 4 * std::sin(3 * u + 2.0f) + 2 * std::sin(7 * u + 0.3f);
    for (int y = 0; y < h; ++y) {
      const float fromBottom = static_cast<float>(h - 1 - y);
      // The near range is tested first, so it hides the far one. The topmost pixel of a hill gets
      // the lighter crest colour: with near at 12.4, height 12 is crest and 11 is body.
      if (fromBottom < near) {
        img.At(x, y) = fromBottom > near - 1 ? Rgb(110, 180, 80) : Rgb(76, 150, 64);
      } else if (fromBottom < far) {
        img.At(x, y) = fromBottom > far - 1 ? Rgb(150, 196, 190) : Rgb(120, 170, 170);
      }
    }
  }
  return img;
}

}  // namespace underdig::art
