#pragma once
#include <string>

#include "platform/engine/color.h"
#include "platform/engine/rect.h"

namespace underdig::engine {

struct Sprite;

// One thing for a host to draw. Rectangles are screen pixels with the origin
// at the top left and y down; nothing is left for the host to compute.
struct DrawCommand {
  enum class Kind {
    Sprite,  ///< sprite's pixels stretched over dst (or framed, with a border), tinted by color
    Fill,    ///< dst filled with color
    Text,    ///< text laid out in dst, vertically centred
  };

  Kind kind = Kind::Fill;
  Rect dst;
  Color color;
  const Sprite* sprite = nullptr;
  bool flipX = false;
  bool flipY = false;
  int border = 0;       ///< Sprite: art pixels of a nine-slice frame kept unstretched; 0 stretches it all
  int borderScale = 1;  ///< Sprite with a border: screen pixels per art pixel of the frame
  bool ui = false;      ///< part of the user interface (drawn after the world)
  std::string text;
  float fontSize = 0;            ///< screen pixels
  int align = 0;                 ///< -1 left, 0 centre, 1 right
  Color outline{0, 0, 0, 0};     ///< Text: ring of one font dot round the glyphs; alpha 0 for none
  bool bold = false;             ///< Text: glyphs drawn again one font dot to the right
  const void* source = nullptr;  ///< the component it came from (tests)
};

}  // namespace underdig::engine
