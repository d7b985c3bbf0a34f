#pragma once
#include <vector>

namespace underdig::sdl {

// Integer pixel rectangle, top-left origin.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

struct SlicePiece {
  PixelRect src;  ///< in the sprite's page
  PixelRect dst;  ///< on the screen
};

// Cuts a framed picture (src, with a frame `border` art pixels wide) into the
// pieces that cover dst: corners at `scale` screen pixels per art pixel,
// edges stretched along their length, the middle both ways. Corners never
// take more than half of dst, so a rectangle smaller than its frame still
// shows all four (squeezed). Empty pieces are left out.
std::vector<SlicePiece> NineSlice(PixelRect src, PixelRect dst, int border, int scale);

}  // namespace underdig::sdl
