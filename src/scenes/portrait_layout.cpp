/*
 * Keeps two places for each added rectangle and writes the matching one when the window's
 * orientation changes.
 */
#include "scenes/portrait_layout.h"

#include "platform/engine/ui_rect.h"
#include "platform/input.h"

namespace underdig {

void PortraitLayout::Add(engine::UiRect* rect, engine::Vec2 portraitCenter, engine::Vec2 portraitAnchor) {
  if (!rect) return;
  entries_.push_back({{rect, rect->center, rect->anchor}, {rect, portraitCenter, portraitAnchor}});
  // Forgetting the last orientation makes the next Update place the new rectangle too, even
  // without a turn.
  applied_ = -1;
}

void PortraitLayout::Update() {
  const int portrait = Portrait(Input::screenWidth(), Input::screenHeight()) ? 1 : 0;
  if (portrait == applied_) return;
  applied_ = portrait;
  for (const Entry& e : entries_) {
    const Place& p = portrait ? e.portrait : e.landscape;
    p.rect->center = p.center;
    p.rect->anchor = p.anchor;
  }
}

}  // namespace underdig
