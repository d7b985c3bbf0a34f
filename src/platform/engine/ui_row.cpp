/*
 * Gives the shown children that have a UiRect equal slots around the row's centre, overwriting
 * their centre and width on each call.
 */
#include "platform/engine/ui_row.h"

#include <algorithm>
#include <vector>

#include "platform/engine/scene_object.h"
#include "platform/engine/ui_rect.h"

namespace underdig::engine {

void UiRow::Layout() {
  const auto* own = gameObject->GetComponent<UiRect>();
  if (!own) return;
  std::vector<UiRect*> shown;
  for (SceneObject* c : gameObject->Children())
    if (c->ActiveSelf() && !c->IsDestroyPending())
      if (auto* r = c->GetComponent<UiRect>()) shown.push_back(r);
  if (shown.empty()) return;
  const auto n = static_cast<float>(shown.size());
  float w = (own->size.x - gap * (n - 1)) / n;
  if (maxWidth > 0) w = std::min(w, maxWidth);
  w = std::max(w, 0.0f);
  // With width 320, gap 10 and three children, w is 100 and the centres fall at -110, 0 and 110.
  float x = -(w * n + gap * (n - 1)) / 2 + w / 2;
  for (UiRect* r : shown) {
    r->center = {x, 0};
    r->size.x = w;
    x += w + gap;
  }
}

}  // namespace underdig::engine
