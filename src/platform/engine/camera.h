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

  Vec2 ScreenToWorld(Vec2 screenPixels) const;
  Vec2 WorldToScreen(Vec2 world) const;
  Vec2 ScreenToWorld(Vec2 screenPixels, float screenWidth, float screenHeight) const;
  Vec2 WorldToScreen(Vec2 world, float screenWidth, float screenHeight) const;
  // Screen pixels per world unit at this screen height.
  float PixelsPerUnit(float screenHeight) const;

  // The first camera made that still exists; the world is drawn through it.
  static Camera* main;
};

}  // namespace underdig::engine
