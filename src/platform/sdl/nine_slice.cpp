/*
 * Cuts each axis by itself into frame, middle and frame, then crosses the three columns with the
 * three rows to get up to nine pieces.
 */
#include "platform/sdl/nine_slice.h"

#include <algorithm>

namespace underdig::sdl {

namespace {
// Three spans along one axis: frame, middle, frame.
struct Spans {
  int src[4];
  int dst[4];
};

Spans Cut(int srcStart, int srcLen, int dstStart, int dstLen, int border, int scale) {
  // A border of 8 on a 16 pixel side becomes 7, which leaves 2 pixels for the middle.
  const int b = std::clamp(border, 0, (srcLen - 1) / 2);  // keep a middle pixel to stretch
  // With b = 7 and scale 3 the corner wants 21 pixels; a dstLen of 30 holds it to 15, and the
  // middle, now 0 wide, is dropped by NineSlice.
  const int c = std::min(b * scale, dstLen / 2);
  return {{srcStart, srcStart + b, srcStart + srcLen - b, srcStart + srcLen},
          {dstStart, dstStart + c, dstStart + dstLen - c, dstStart + dstLen}};
}
}  // namespace

std::vector<SlicePiece> NineSlice(PixelRect src, PixelRect dst, int border, int scale) {
  std::vector<SlicePiece> pieces;
  if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return pieces;
  scale = std::max(scale, 1);
  const Spans x = Cut(src.x, src.w, dst.x, dst.w, border, scale);
  const Spans y = Cut(src.y, src.h, dst.y, dst.h, border, scale);
  pieces.reserve(9);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const SlicePiece p{{x.src[col], y.src[row], x.src[col + 1] - x.src[col], y.src[row + 1] - y.src[row]},
                         {x.dst[col], y.dst[row], x.dst[col + 1] - x.dst[col], y.dst[row + 1] - y.dst[row]}};
      if (p.src.w > 0 && p.src.h > 0 && p.dst.w > 0 && p.dst.h > 0) pieces.push_back(p);
    }
  return pieces;
}

}  // namespace underdig::sdl
