#pragma once
#include <array>
#include <string>

#include "platform/image.h"

namespace underdig {

class Art;

// The program's icon for desktops, made from the game's own pictures at build
// time: Roby drilling sideways in a dug cell.
class AppIcon {
 public:
  // The freedesktop hicolor sizes; each a whole number of cells, so every
  // picture pixel becomes an even block and the pixel art stays crisp.
  static constexpr std::array<int, 6> kSizes{16, 32, 48, 64, 128, 256};

  // The icon at size x size pixels; size must be a multiple of the cell's 16.
  static Image Make(const Art& art, int size);
  // Writes dir/<n>x<n>/apps/<name>.png for every size; false when one could
  // not be written.
  static bool WriteHicolor(const Art& art, const std::string& dir, const std::string& name);
};

}  // namespace underdig
