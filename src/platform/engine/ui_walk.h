#pragma once
#include <functional>

#include "platform/engine/rect.h"
#include "platform/engine/vec2.h"

namespace underdig::engine {

class Scene;
class SceneObject;

// One active object met on a walk of the UI in drawing order.
struct UiNode {
  const SceneObject* object = nullptr;
  bool hasRect = false;  ///< the object or an ancestor has a UiRect
  bool ownRect = false;  ///< the object itself has one
  Rect screen;           ///< that rectangle, screen pixels, top left, y down
  Vec2 scale{1, 1};      ///< screen pixels per reference pixel of the object's contents
};

// Visits the active objects of a scene depth first, roots in creation order,
// children in order: the order the UI is drawn in (later is on top).
void WalkUi(const Scene& scene, float screenWidth, float screenHeight,
            const std::function<void(const UiNode&)>& visit);

}  // namespace underdig::engine
