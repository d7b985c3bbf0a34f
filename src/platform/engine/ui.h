#pragma once

#include "platform/engine/ui_button.h"
#include "platform/engine/ui_image.h"
#include "platform/engine/ui_rect.h"
#include "platform/engine/ui_text.h"
#include "platform/engine/vec2.h"

namespace underdig::engine {

class Scene;
class SceneObject;

// True when the pointer (the mouse, or the first touch while there is one)
// is over an active, enabled UI pointer target of the current scene:
// an image or button with raycastTarget and a UiRect. Texts never count.
bool IsPointerOverUi();
// Same for a screen point in pixels, y up.
bool IsPointerOverUi(Vec2 screenPixels);

// The topmost pointer target at a screen point (y up) and the button that
// takes it (the target's own, or its nearest ancestor's), or nullptr.
SceneObject* UiTargetAt(const Scene& scene, Vec2 screenPixels);
UiButton* UiButtonAt(const Scene& scene, Vec2 screenPixels);

}  // namespace underdig::engine
