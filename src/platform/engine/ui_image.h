#pragma once

#include "platform/engine/color.h"
#include "platform/engine/component.h"

namespace underdig::engine {

struct Sprite;

// Fills its object's UiRect (or its nearest ancestor's) with a picture,
// stretched and tinted by color, or with the plain colour when sprite is
// null. Only an image with a UiRect of its own takes the pointer.
class UiImage : public Component {
 public:
  unsigned Kinds() const override { return kUiImage; }

  const Sprite* sprite = nullptr;
  Color color;
  bool raycastTarget = true;  ///< the pointer over it counts as over the UI and is blocked
};

}  // namespace underdig::engine
