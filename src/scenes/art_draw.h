#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/engine/sprite.h"

// The drawing kit every family of pictures is painted with: RGBA colours,
// stable noise, pixel primitives, glyph masks, and the shared palette.
namespace underdig::art {

using engine::Image;
using Px = std::uint32_t;

constexpr Px Rgb(int r, int g, int b, int a = 255) {
  return (static_cast<Px>(r) << 24) | (static_cast<Px>(g) << 16) | (static_cast<Px>(b) << 8) |
         static_cast<Px>(a);
}
constexpr int R(Px c) { return static_cast<int>(c >> 24); }
constexpr int G(Px c) { return static_cast<int>((c >> 16) & 0xff); }
constexpr int B(Px c) { return static_cast<int>((c >> 8) & 0xff); }
constexpr int A(Px c) { return static_cast<int>(c & 0xff); }

int Clamp255(float v);
// Brightness change that keeps the hue: f > 1 lightens towards white, f < 1 darkens.
Px Shade(Px c, float f);
Px Mix(Px a, Px b, float t);
Px WithAlpha(Px c, int a);

// Stable per-pixel noise: the same coordinates and seed always give the same value.
std::uint32_t Hash(int x, int y, std::uint32_t seed);
float Noise01(int x, int y, std::uint32_t seed);

bool Inside(const Image& img, int x, int y);
// Pixel writes clip at the image edge.
void Set(Image& img, int x, int y, Px c);
void FillRect(Image& img, int x, int y, int w, int h, Px c);
void HLine(Image& img, int x0, int x1, int y, Px c);
void VLine(Image& img, int x, int y0, int y1, Px c);
void Line(Image& img, int x0, int y0, int x1, int y1, Px c);
// Disc on pixel centres: pixel (i, j) is inside when its centre lies within r of (cx, cy).
void FillCircle(Image& img, float cx, float cy, float r, Px c);
// Dark rim on every empty pixel that touches a drawn one (4-neighbourhood), the
// classic sprite outline.
void Outline(Image& img, Px c);
// Quarter turn clockwise: what faced right now faces down.
Image RotateCw(const Image& src);

// A bitmap glyph from rows of text: '#' marks a pixel.
struct Mask {
  int w = 0, h = 0;
  std::vector<bool> on;
  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[y * w + x]; }
};
Mask MaskOf(std::initializer_list<const char*> rows);

// A shaded gem in the shape of the mask: light upper-left edges, dark lower-right
// edges, one glint, and a dark outline around it.
void DrawGem(Image& img, const Mask& m, int ox, int oy, Px base,
             const std::function<Px(int, int)>& tint = {});

// ---- palette -------------------------------------------------------------

inline constexpr Px kInk = Rgb(20, 14, 12);  // outlines
inline constexpr Px kDirtDark = Rgb(74, 46, 28);
inline constexpr Px kDirtMid = Rgb(104, 68, 40);
inline constexpr Px kDirtLight = Rgb(128, 88, 52);
inline constexpr Px kTunnel = Rgb(44, 29, 20);
inline constexpr Px kGrassDark = Rgb(40, 110, 40);
inline constexpr Px kGrassMid = Rgb(70, 160, 50);
inline constexpr Px kGrassLight = Rgb(130, 206, 70);
inline constexpr Px kStoneDark = Rgb(78, 80, 88);
inline constexpr Px kStoneMid = Rgb(122, 124, 132);
inline constexpr Px kStoneLight = Rgb(170, 172, 178);
inline constexpr Px kGoldMid = Rgb(240, 190, 40);
inline constexpr Px kSilverMid = Rgb(196, 204, 214);
inline constexpr Px kSteel = Rgb(120, 140, 160);
inline constexpr Px kWood = Rgb(140, 86, 44);
inline constexpr Px kRobot = Rgb(244, 176, 40);
inline constexpr Px kGlass = Rgb(120, 220, 240);

// Body colour of each mineral, Coal first; every one clearly its own, and
// each far from the soil's brightness: Coal well below it, all others well above.
inline constexpr Px kMineralColors[18] = {
    Rgb(22, 22, 28),     // Coal
    Rgb(214, 112, 52),   // Copper
    Rgb(226, 196, 150),  // Iron
    Rgb(188, 192, 204),  // Silver
    Rgb(96, 128, 255),   // Lapis
    Rgb(250, 204, 40),   // Gold
    Rgb(120, 240, 250),  // Diamond
    Rgb(236, 240, 222),  // Platinum
    Rgb(56, 156, 255),   // Sapphire
    Rgb(40, 200, 84),    // Emerland
    Rgb(255, 136, 0),    // Topaz
    Rgb(188, 108, 244),  // Amethyst
    Rgb(255, 70, 96),    // Ruby
    Rgb(120, 150, 180),  // Tungsten
    Rgb(110, 255, 200),  // Mithrill
    Rgb(30, 176, 164),   // Adamantite
    Rgb(255, 80, 220),   // Mysterite
    Rgb(255, 255, 255),  // Spectralite
};

}  // namespace underdig::art
