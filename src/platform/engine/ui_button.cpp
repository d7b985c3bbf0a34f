/*
 * A button runs its click handler only while it can be pressed, and on destruction takes itself
 * out of `pressed` and the focus.
 */
#include "platform/engine/ui_button.h"

#include "platform/engine/scene_object.h"
#include "platform/engine/ui_focus.h"

namespace underdig::engine {

UiButton* UiButton::pressed = nullptr;
std::uint64_t UiButton::presses = 0;

UiButton::~UiButton() {
  if (pressed == this) pressed = nullptr;
  UiFocus::Forget(this);
}

bool UiButton::Usable() const {
  return enabled && interactable && gameObject && !gameObject->IsDestroyPending() &&
         gameObject->ActiveInHierarchy();
}

bool UiButton::Press() {
  if (!Usable()) return false;
  // Counted, and reported as true, even with no click handler set.
  ++presses;
  if (onClick) {
    auto copy = onClick;  // a handler may replace itself
    copy();
  }
  return true;
}

}  // namespace underdig::engine
