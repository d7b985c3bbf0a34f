#include "platform/engine/ui_button.h"

namespace underdig::engine {

UiButton* UiButton::pressed = nullptr;

UiButton::~UiButton() {
  if (pressed == this) pressed = nullptr;
}

}  // namespace underdig::engine
