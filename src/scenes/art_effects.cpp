#include "scenes/art_effects.h"

#include <cmath>

#include "scenes/art_draw.h"

namespace underdig::art {

Image Dust(int frame) {
  Image img(16, 16);
  // Paler than any soil, so the trickle shows over the dug tunnel's back wall.
  const Px light = Rgb(238, 224, 196), mid = Rgb(214, 194, 160), dark = Rgb(176, 156, 124);
  // Each speck falls a little further every frame and fades; the loop starts
  // new ones at the top, so played in turn the dust keeps trickling.
  for (int k = 0; k < 18; ++k) {
    const float x0 = 2.0f + 12.0f * Noise01(k, 0, 907);
    const float start = 5.0f * Noise01(k, 1, 907);
    const float y =
        std::fmod(start + 4.0f * static_cast<float>(frame) + 1.5f * static_cast<float>(k % 3), 13.0f);
    const float drift = (Noise01(k, 2, 907) - 0.5f) * 0.6f * y;
    const int px = static_cast<int>(x0 + drift), py = static_cast<int>(y);
    const Px c = py < 4 ? light : py < 9 ? mid : dark;
    const int alpha = 255 - py * 10;
    Set(img, px, py, WithAlpha(c, alpha));
    if (k % 4 == 0 && py < 6) Set(img, px + 1, py, WithAlpha(c, alpha - 40));  // a small clump
  }
  return img;
}

Image Flash() {
  Image img(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const float dx = std::fabs(x + 0.5f - 8), dy = std::fabs(y + 0.5f - 8);
      // Two thin rays across and a soft core.
      const float ray = std::min(dx, dy) < 1.0f ? 1.0f - std::max(dx, dy) / 8.0f : 0.0f;
      const float core = std::max(0.0f, 1.0f - (dx * dx + dy * dy) / 10.0f);
      const float v = std::max(ray, core);
      if (v <= 0.05f) continue;
      const Px c = Mix(Rgb(255, 220, 90), Rgb(255, 255, 240), std::min(1.0f, v * 1.3f));
      img.At(x, y) = WithAlpha(c, Clamp255(v * 255.0f));
    }
  return img;
}

}  // namespace underdig::art
