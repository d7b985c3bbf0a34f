#include "scenes/art_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/position_hash.h"

namespace underdig::art {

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
std::uint32_t Hash(int x, int y, std::uint32_t seed) { return PositionHash(x, y, seed); }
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
void DrawGem(Image& img, const Mask& m, int ox, int oy, Px base, const std::function<Px(int, int)>& tint) {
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

}  // namespace underdig::art
