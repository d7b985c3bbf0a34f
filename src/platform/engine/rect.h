#pragma once

namespace underdig::engine {

// An axis-aligned rectangle; its corner and axes depend on where it is used
// (see the user).
struct Rect {
  float x = 0;  ///< left edge
  float y = 0;  ///< top edge in screen pixels (y down), bottom edge in y-up spaces
  float w = 0;
  float h = 0;

  bool Contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

}  // namespace underdig::engine
