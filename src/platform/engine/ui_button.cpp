#include "platform/engine/ui_button.h"

#include "platform/engine/ui_focus.h"

namespace underdig::engine {

UiButton* UiButton::pressed = nullptr;

UiButton::~UiButton() {
  if (pressed == this) pressed = nullptr;
  UiFocus::Forget(this);
}

}  // namespace underdig::engine
