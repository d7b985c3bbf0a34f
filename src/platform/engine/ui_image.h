#pragma once

#include "platform/engine/color.h"
#include "platform/engine/component.h"

namespace underdig::engine {

struct Sprite;

// Fills its object's UiRect with a picture (stretched) tinted by color, or
// with the plain colour when sprite is null.
class UiImage : public Component {
 public:
  const Sprite* sprite = nullptr;
  Color color;
  bool raycastTarget = true;  ///< the pointer over it counts as over the UI and is blocked
};

}  // namespace underdig::engine
