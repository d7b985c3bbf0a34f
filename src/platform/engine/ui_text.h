#pragma once
#include <string>

#include "platform/engine/color.h"
#include "platform/engine/component.h"

namespace underdig::engine {

// A text drawn in its object's UiRect (or centred on its parent's rectangle
// when the object has none), vertically centred. Lines break at '\n'. Not a
// pointer target: labels never block the pointer.
class UiText : public Component {
 public:
  unsigned Kinds() const override { return kUiText; }

  enum class Align { Left = -1, Center = 0, Right = 1 };

  std::string text;
  float fontSize = 24;  ///< reference pixels, scaled like the layout
  Color color;
  Align align = Align::Center;
  // A ring one font dot wide round every glyph, so a text laid straight over
  // the world reads on sky, wall and rock alike; alpha 0 draws none.
  Color outline{0, 0, 0, 0};
  bool bold = false;  ///< strokes one font dot wider to the right (a title)
};

}  // namespace underdig::engine
