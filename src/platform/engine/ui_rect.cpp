/*
 * Turns a rectangle given in reference units relative to its parents into screen pixels, and back
 * again for SetScreenPosition. Place adds up centres and scales from the root down, Frame fits the
 * reference area into the window by scale and anchor, and the two together give the screen
 * rectangle. Nothing is cached: each call walks the hierarchy again and so sees changes made
 * since.
 */
#include "platform/engine/ui_rect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/scene_object.h"
#include "platform/input.h"

namespace underdig::engine {

namespace {
struct Placement {
  Vec2 center;       ///< reference pixels, y up, absolute
  Vec2 scale{1, 1};  ///< scale of the contents of this object
  Vec2 parentScale{1, 1};
  Vec2 parentCenter;
  Vec2 anchor{0.5f, 0.5f};   ///< of the root rectangle above (or this one)
  bool fillsWindow = false;  ///< this is a stretched root
};

// Walks from the root down to the rectangle's object.
Placement Place(const UiRect& r) {
  std::vector<const SceneObject*> chain;
  for (const SceneObject* o = r.gameObject; o; o = o->Parent()) chain.push_back(o);
  Placement p;
  int rects = 0;
  bool stretchedRoot = false;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const SceneObject* o = *it;
    p.parentCenter = p.center;
    p.parentScale = p.scale;
    if (const auto* rect = o->GetComponent<UiRect>()) {
      if (rects == 0) {
        p.anchor = rect->anchor;
        stretchedRoot = rect->stretch;
      } else if (rects == 1 && stretchedRoot) {
        // Anchored on its own, carried along by the layer's slide.
        p.anchor = rect->anchor;
        // A root 100 to the right of kRefCenter leaves a parentCenter.x of 100, so this
        // rectangle's centre counts as an absolute reference position moved by that slide.
        p.parentCenter = p.center - UiRect::kRefCenter;
      }
      p.center = {p.parentCenter.x + rect->center.x * p.scale.x,
                  p.parentCenter.y + rect->center.y * p.scale.y};
      ++rects;
    }
    p.scale = {p.scale.x * std::fabs(o->localScale.x), p.scale.y * std::fabs(o->localScale.y)};
    // Growth comes after the centre is placed, and only for a rectangle on the topmost object: it
    // swells about its own centre and everything below inherits the factor.
    if (const auto* rect = o->GetComponent<UiRect>(); rect && rects == 1 && o == chain.back()) {
      const float g = rect->GrowFactor();
      p.scale = {p.scale.x * g, p.scale.y * g};
    }
  }
  p.fillsWindow = rects == 1 && stretchedRoot;
  return p;
}

float ScreenW() { return static_cast<float>(Input::screenWidth()); }
float ScreenH() { return static_cast<float>(Input::screenHeight()); }
}  // namespace

float UiRect::userScale = 1;

float UiRect::Scale() { return Scale(ScreenW(), ScreenH()); }

float UiRect::Scale(float w, float h) {
  // Only a userScale between 0 and 1 applies here; larger values act through GrowFactor. At 0.8,
  // with ratios of 1.5 and 1.2, the scale is 0.96.
  const float user = userScale > 0 && userScale < 1 ? userScale : 1.0f;
  return std::min(h / kRefHeight, w / kFitWidth) * user;
}

float UiRect::GrowFactor() const {
  if (!grows || !(userScale > 1) || size.x <= 0 || size.y <= 0) return 1;
  const float fit = std::min(kGrowBox.x / size.x, kGrowBox.y / size.y);
  // With userScale 1.5 and a fit of 1.2 the result is 1.2; a fit under 1 gives 1, so growing never
  // shrinks.
  return std::clamp(userScale, 1.0f, std::max(1.0f, fit));
}

UiFrame UiRect::Frame(Vec2 anchor, float w, float h) {
  UiFrame f;
  f.scale = Scale(w, h);
  // The anchor shares out the space left over: with 200 px spare across, 0 puts none on the left,
  // 0.5 puts 100 and 1 puts all 200.
  f.offset = {anchor.x * (w - kRefWidth * f.scale), anchor.y * (h - kRefHeight * f.scale)};
  return f;
}

Rect UiRect::ScreenRectYUp(float w, float h) const {
  const Placement p = Place(*this);
  const UiFrame f = Frame(p.anchor, w, h);
  const Vec2 c = f.ToScreen(p.center);
  const float sw = p.fillsWindow ? w : size.x * p.scale.x * f.scale;
  const float sh = p.fillsWindow ? h : size.y * p.scale.y * f.scale;
  return {c.x - sw / 2, c.y - sh / 2, sw, sh};
}

Rect UiRect::ScreenRect(float w, float h) const {
  Rect r = ScreenRectYUp(w, h);
  r.y = h - (r.y + r.h);
  return r;
}

Rect UiRect::ScreenRectYUp() const { return ScreenRectYUp(ScreenW(), ScreenH()); }
Rect UiRect::ScreenRect() const { return ScreenRect(ScreenW(), ScreenH()); }

Vec2 UiRect::ScreenPosition() const {
  const Rect r = ScreenRectYUp();
  return {r.x + r.w / 2, r.y + r.h / 2};
}

void UiRect::SetScreenPosition(Vec2 screenPixels) {
  const Placement p = Place(*this);
  const UiFrame f = Frame(p.anchor, ScreenW(), ScreenH());
  if (f.scale <= 0) return;
  // Undoes Place for this rectangle's own centre; an axis whose parent scale is 0 keeps its old
  // value.
  const Vec2 ref = f.ToReference(screenPixels);
  if (p.parentScale.x != 0) center.x = (ref.x - p.parentCenter.x) / p.parentScale.x;
  if (p.parentScale.y != 0) center.y = (ref.y - p.parentCenter.y) / p.parentScale.y;
}

Vec2 UiRect::ContentScale() const { return ContentScale(ScreenW(), ScreenH()); }

Vec2 UiRect::ContentScale(float w, float h) const {
  const Placement p = Place(*this);
  const float s = Scale(w, h);
  return {p.scale.x * s, p.scale.y * s};
}

}  // namespace underdig::engine
