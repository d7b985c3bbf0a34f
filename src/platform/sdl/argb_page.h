#pragma once
#include <cstdint>
#include <vector>

namespace underdig {
struct Image;
}

namespace underdig::sdl {

// An atlas page in the byte order renderers and SDL's fast software blitters
// take natively (ARGB8888, row by row). Making it needs no renderer, so it
// can be done on another thread while the window opens.
struct ArgbPage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  // From an Image's 0xRRGGBBAA.
  static ArgbPage Of(const Image& image);
};

}  // namespace underdig::sdl
