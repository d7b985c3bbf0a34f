/*
 * Lays out the UI tree and answers which element lies under a point. Walk goes down from the
 * roots, handing each child a copy of its parent's placement, and reports every visited object as
 * a UiNode with its screen rectangle. Hit tests run the same walk, so they use the same layout as
 * any other visitor of WalkUi.
 */
#include "platform/engine/ui.h"

#include <cmath>

#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui_walk.h"
#include "platform/input.h"

namespace underdig::engine {

namespace {
struct Placed {
  Vec2 center;  ///< reference pixels, y up
  Vec2 scale{1, 1};
  bool hasRect = false;
  Rect screen;
  UiFrame frame;  ///< set by the root rectangle of this branch
  int rects = 0;  ///< rectangles on the way down, this one included
  bool stretchedRoot = false;
};

void Walk(const SceneObject& o, Placed parent, float w, float h,
          const std::function<void(const UiNode&)>& visit) {
  // Cuts off the whole branch, so nothing under an inactive object is placed or hit.
  if (!o.ActiveSelf() || o.IsDestroyPending() || o.UiInTree() == 0) return;
  Placed mine = parent;
  const UiRect* rect = o.FirstOfKind<const UiRect>(SceneObject::kUiRect);
  // Signs are dropped: a mirrored object keeps a positive size here.
  const Vec2 own{std::fabs(o.localScale.x), std::fabs(o.localScale.y)};
  mine.scale = {parent.scale.x * own.x, parent.scale.y * own.y};
  if (rect) {
    Vec2 from = parent.center;
    if (!parent.hasRect) {
      mine.frame = UiRect::Frame(rect->anchor, w, h);
      mine.stretchedRoot = rect->stretch;
      const float g = rect->GrowFactor();
      // Goes into the scale passed down, so everything below the root rectangle grows with it.
      mine.scale = {mine.scale.x * g, mine.scale.y * g};
    } else if (parent.rects == 1 && parent.stretchedRoot) {
      // Anchored on its own, carried along by the layer's slide.
      mine.frame = UiRect::Frame(rect->anchor, w, h);
      from = parent.center - UiRect::kRefCenter;
    }
    ++mine.rects;
    // The position uses the parent's scale, while the size below also uses the object's own.
    mine.center = {from.x + rect->center.x * parent.scale.x, from.y + rect->center.y * parent.scale.y};
    const float s = mine.frame.scale;
    // Only the outermost rectangle of a branch can fill the screen; stretch on a deeper one has no
    // effect here.
    const bool fills = mine.rects == 1 && rect->stretch;
    const float sw = fills ? w : rect->size.x * mine.scale.x * s;
    const float sh = fills ? h : rect->size.y * mine.scale.y * s;
    const Vec2 c = mine.frame.ToScreen(mine.center);
    // Flips from y up to y down: with h 600, c.y 100 and sh 40 the top edge is 600 - 120 = 480.
    mine.screen = {c.x - sw / 2, h - (c.y + sh / 2), sw, sh};
    mine.hasRect = true;
  }
  UiNode node;
  node.object = &o;
  node.hasRect = mine.hasRect;
  node.ownRect = rect != nullptr;
  node.screen = mine.screen;
  node.scale = {mine.scale.x * mine.frame.scale, mine.scale.y * mine.frame.scale};
  visit(node);
  for (const SceneObject* c : o.Children()) Walk(*c, mine, w, h, visit);
}

}  // namespace

void WalkUi(const Scene& scene, float w, float h, const std::function<void(const UiNode&)>& visit) {
  // Objects above any rectangle are not drawn, but their scale is the layout's.
  Placed top;
  top.frame = UiRect::Frame({0.5f, 0.5f}, w, h);
  for (const SceneObject* root : scene.Roots()) Walk(*root, top, w, h, visit);
}

SceneObject* UiTargetAt(const Scene& scene, Vec2 p) {
  const float w = static_cast<float>(Input::screenWidth());
  const float h = static_cast<float>(Input::screenHeight());
  // Pointer positions have y up, screen rectangles y down.
  const float yDown = h - p.y;
  const SceneObject* top = nullptr;
  WalkUi(scene, w, h, [&](const UiNode& n) {
    if (!n.ownRect || !n.screen.Contains(p.x, yDown)) return;
    const auto* img = n.object->FirstOfKind<const UiImage>(SceneObject::kUiImage);
    const auto* btn = n.object->FirstOfKind<const UiButton>(SceneObject::kUiButton);
    // Each later hit replaces the earlier one, so the element last in hierarchy order wins. An
    // image without a button counts as well and covers what lies beneath.
    if ((img && img->enabled && img->raycastTarget) || (btn && btn->enabled && btn->raycastTarget))
      top = n.object;
  });
  return const_cast<SceneObject*>(top);
}

UiButton* UiButtonAt(const Scene& scene, Vec2 p) {
  SceneObject* target = UiTargetAt(scene, p);
  if (!target) return nullptr;
  // Climbs from the hit, so an image inside a button presses that button. Disabled buttons are
  // passed over in favour of one further up.
  for (SceneObject* o = target; o; o = o->Parent()) {
    if (auto* b = o->FirstOfKind<UiButton>(SceneObject::kUiButton); b && b->enabled) return b;
  }
  return nullptr;
}

bool IsPointerOverUi(Vec2 p) {
  const Scene* scene = SceneManager::Current();
  return scene && UiTargetAt(*scene, p) != nullptr;
}

bool IsPointerOverUi() {
  // The first touch takes precedence over the mouse position.
  if (Input::touchCount() > 0) return IsPointerOverUi(Input::GetTouch(0).position);
  return IsPointerOverUi(Input::mousePosition());
}

}  // namespace underdig::engine
