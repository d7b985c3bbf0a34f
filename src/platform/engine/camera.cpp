/*
 * Turns a camera's settings and a screen size into one scale, pixels per world unit, and maps
 * points between screen and world with it. Both mappings and the drawn size go through
 * PixelsPerUnit, so they agree; the shorter overloads take the screen size from Input.
 * Construction and destruction keep a shared list of live cameras, from which main is refilled.
 */
#include "platform/engine/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/scene_object.h"
#include "platform/input.h"

namespace underdig::engine {

Camera* Camera::main = nullptr;

namespace {
// Never destroyed: a camera may go after the statics (a scene left at exit).
std::vector<Camera*>& All() {
  static auto* all = new std::vector<Camera*>;
  return *all;
}
}  // namespace

Camera::Camera() {
  All().push_back(this);
  if (!main) main = this;
}

Camera::~Camera() {
  std::erase(All(), this);
  // The erase must come first, or front() could hand main the camera being destroyed. The list is
  // in creation order, so the oldest survivor takes over.
  if (main == this) main = All().empty() ? nullptr : All().front();
}

float Camera::PixelsPerUnit(float screenWidth, float screenHeight) const {
  // The negated tests also reject NaN. A result of 0 means no usable scale, so test for it before
  // dividing.
  if (!(orthographicSize > 0) || !(screenHeight > 0)) return 0;
  // With minAspect 1.5 on a 600 by 800 screen this is 1.5 * 800 / 600 = 2: twice the height is
  // shown to keep the width.
  const float widen =
      minAspect > 0 && screenWidth > 0 ? std::max(1.0f, minAspect * screenHeight / screenWidth) : 1.0f;
  const float asked = screenHeight / (2 * orthographicSize * widen);
  // The fewest pixels per unit that keep the view within its bound.
  const float least =
      maxHalfExtent > 0 ? std::max(std::max(screenWidth, 0.0f), screenHeight) / (2 * maxHalfExtent) : 0.0f;
  if (!(artPixelsPerUnit > 0)) return std::max(asked, least);
  // Never below one screen pixel per picture pixel: a map zoomed out past
  // that would lose whole picture rows.
  float perArtPixel = std::max(1.0f, std::ceil(asked / artPixelsPerUnit - 0.5f));
  // An asked scale of 40 with 16 art pixels per unit gave ceil(2.5 - 0.5) = 2, so 32. The bound
  // rounds fully up, as less would show too much: a least of 40 gives 3, so 48.
  perArtPixel = std::max(perArtPixel, std::ceil(least / artPixelsPerUnit));
  return perArtPixel * artPixelsPerUnit;
}

float Camera::PixelsPerUnit(float screenHeight) const {
  return PixelsPerUnit(static_cast<float>(Input::screenWidth()), screenHeight);
}

float Camera::DrawnOrthographicSize(float screenWidth, float screenHeight) const {
  const float k = PixelsPerUnit(screenWidth, screenHeight);
  return k > 0 ? screenHeight / (2 * k) : 0;
}

float Camera::DrawnOrthographicSize(float screenHeight) const {
  return DrawnOrthographicSize(static_cast<float>(Input::screenWidth()), screenHeight);
}

namespace {
Vec2 Eye(const Camera& c) {
  if (!c.gameObject) return {};
  const Vec3 p = c.gameObject->WorldPosition();
  return {p.x, p.y};
}
}  // namespace

Vec2 Camera::ScreenToWorld(Vec2 p, float w, float h) const {
  const float k = PixelsPerUnit(w, h);
  if (k <= 0) return Eye(*this);
  const Vec2 eye = Eye(*this);
  return {eye.x + (p.x - w / 2) / k, eye.y + (p.y - h / 2) / k};
}

Vec2 Camera::WorldToScreen(Vec2 world, float w, float h) const {
  // No guard is needed for a scale of 0: nothing is divided, and the point lands on the screen
  // centre.
  const float k = PixelsPerUnit(w, h);
  const Vec2 eye = Eye(*this);
  return {w / 2 + (world.x - eye.x) * k, h / 2 + (world.y - eye.y) * k};
}

Vec2 Camera::ScreenToWorld(Vec2 p) const {
  return ScreenToWorld(p, static_cast<float>(Input::screenWidth()),
                       static_cast<float>(Input::screenHeight()));
}

Vec2 Camera::WorldToScreen(Vec2 world) const {
  return WorldToScreen(world, static_cast<float>(Input::screenWidth()),
                       static_cast<float>(Input::screenHeight()));
}

}  // namespace underdig::engine
