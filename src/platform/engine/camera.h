#pragma once

#include "platform/engine/color.h"
#include "platform/engine/component.h"
#include "platform/engine/vec2.h"
#include "platform/engine/vec3.h"

namespace underdig::engine {

// An orthographic camera looking at its object's world position (x, y).
// Screen points here are pixels with y up from the lower left corner, as
// Input gives them. The screen size defaults to Input's.
class Camera : public Component {
 public:
  Camera();
  ~Camera() override;

  float orthographicSize = 5;  ///< half the visible height, world units
  Color background{0, 0, 0, 1};
  // Picture pixels per world unit of the art drawn through this camera. When
  // set, the scale snaps to a whole number of screen pixels per picture pixel,
  // the nearest to what orthographicSize asks (a tie takes the smaller scale,
  // which shows at least the asked height), so every picture pixel comes out
  // the same size. 0 leaves the scale exactly as asked.
  float artPixelsPerUnit = 0;
  // Width over height of the narrowest view: a window narrower than this
  // (portrait, 4:3) shows more height instead of less width, so the view is
  // always at least 2 * orthographicSize * minAspect wide. 0: height only.
  float minAspect = 0;
  // World units the view may show from its centre along either axis: a
  // window wide or tall enough to show more is drawn at a larger scale (the
  // next whole-pixel one when snapping) instead. 0: no bound.
  float maxHalfExtent = 0;

  Vec2 ScreenToWorld(Vec2 screenPixels) const;
  Vec2 WorldToScreen(Vec2 world) const;
  Vec2 ScreenToWorld(Vec2 screenPixels, float screenWidth, float screenHeight) const;
  Vec2 WorldToScreen(Vec2 world, float screenWidth, float screenHeight) const;
  // Screen pixels per world unit on this screen, widened and snapped as above.
  float PixelsPerUnit(float screenWidth, float screenHeight) const;
  float PixelsPerUnit(float screenHeight) const;  ///< with Input's screen width
  // The orthographic size the world is actually drawn with on this screen.
  float DrawnOrthographicSize(float screenWidth, float screenHeight) const;
  float DrawnOrthographicSize(float screenHeight) const;  ///< with Input's screen width

  // The first camera made that still exists; the world is drawn through it.
  static Camera* main;
};

}  // namespace underdig::engine
