#pragma once

#include "platform/engine/color.h"
#include "platform/engine/component.h"

namespace underdig::engine {

struct Sprite;

// Fills its object's UiRect (or its nearest ancestor's) with a picture,
// stretched and tinted by color, or with the plain colour when sprite is
// null. Only an image with a UiRect of its own takes the pointer.
//
// With a border the picture is a frame (nine-slice): its corners are drawn
// at pixelScale screen pixels per art pixel whatever the rectangle's size,
// its edges stretch along their length and its middle both ways, always
// nearest-neighbour, so the frame's pixels stay square and whole.
class UiImage : public Component {
 public:
  unsigned Kinds() const override { return kUiImage; }

  const Sprite* sprite = nullptr;
  Color color;
  bool raycastTarget = true;  ///< the pointer over it counts as over the UI and is blocked
  // Art pixels of the sprite's frame that are not stretched (nine-slice); 0
  // stretches the whole picture.
  int border = 0;
  // Screen pixels per art pixel for the frame; 0 picks the largest whole
  // number that fits the layout scale (times framePixel).
  int pixelScale = 0;
  // With pixelScale 0: reference pixels one art pixel of the frame stands
  // for. The frame's pixels are then the largest whole number of screen
  // pixels not above framePixel times the layout scale (at least 1): with 4,
  // 4 px at 1280x720, 6 at 1920x1080, 3 at 800x600.
  float framePixel = 1;
};

}  // namespace underdig::engine
