#pragma once
#include <string>

#include "platform/image.h"

namespace underdig::engine {

// The picture data lives below the engine (the PNG writer reads it too).
using underdig::Image;

// A picture: a rectangle of one texture (an Image the host uploaded). Game
// classes hold `const Sprite*` as opaque handles and never read the pixels.
struct Sprite {
  std::string name;
  int texture = -1;                ///< index of the texture (atlas page) in the host's list
  int x = 0, y = 0, w = 0, h = 0;  ///< pixel rectangle in that texture
  float pixelsPerUnit = 16.0f;     ///< world size is w / pixelsPerUnit by h / pixelsPerUnit units
  float pivotX = 0.5f;             ///< 0 left .. 1 right; the object's position sits at the pivot
  float pivotY = 0.5f;             ///< 0 bottom .. 1 top
  bool opaque = false;             ///< every pixel fully opaque (marked when the atlas is built)
};

}  // namespace underdig::engine
