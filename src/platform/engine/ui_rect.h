#pragma once

#include "platform/engine/component.h"
#include "platform/engine/rect.h"
#include "platform/engine/vec2.h"

namespace underdig::engine {

// A rectangle of the user interface, placed by its centre.
//
// The layout is made for a reference screen of kRefWidth x kRefHeight pixels
// and scaled with the window height: scale s = screenHeight / 720, and the
// reference screen is centred horizontally, so a reference point (rx, ry)
// lands on screen pixel
//     x = (screenWidth - 1280 * s) / 2 + rx * s,   y = ry * s
// (both y up from the lower left corner, as Input's pointer). At 1920x1080
// s = 1.5; at 2560x1080 s = 1.5 and the layout sits 320 pixels in from each side.
//
// `center` is measured from the centre of the nearest ancestor that has a
// UiRect, or from the reference screen's lower left corner when none has:
// moving a panel moves everything on it. Sizes and offsets below an object
// are multiplied by the scale of the objects above (and the object's own
// localScale, absolute value), so a button can pulse. The object's
// localPosition plays no part in the UI.
class UiRect : public Component {
 public:
  unsigned Kinds() const override { return kUiRect; }

  static constexpr float kRefWidth = 1280;
  static constexpr float kRefHeight = 720;

  Vec2 center;  ///< reference pixels, y up, from the parent's centre
  Vec2 size;    ///< reference pixels

  // Where the rectangle is on the screen, pixels with y up from the lower left.
  Rect ScreenRectYUp() const;
  Rect ScreenRectYUp(float screenWidth, float screenHeight) const;
  // Same in top-left pixels (y down), as the hosts draw.
  Rect ScreenRect() const;
  Rect ScreenRect(float screenWidth, float screenHeight) const;
  // Centre on the screen in pixels, y up; Set moves `center` to match.
  Vec2 ScreenPosition() const;
  void SetScreenPosition(Vec2 screenPixels);
  // Screen pixels per reference pixel of this rectangle's contents (layout
  // scale times the object scales above and on it; x and y apart).
  Vec2 ContentScale(float screenHeight) const;

  static float Scale();  ///< screenHeight / 720 for Input's screen
  static float Scale(float screenHeight) { return screenHeight / kRefHeight; }
  // Screen x of the reference screen's left edge.
  static float OffsetX(float screenWidth, float screenHeight) {
    return (screenWidth - kRefWidth * Scale(screenHeight)) / 2;
  }
};

}  // namespace underdig::engine
