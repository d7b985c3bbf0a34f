/*
 * Picks the font size from the text's current length on every Update.
 */
#include "scenes/count_label.h"

#include "platform/engine/ui_text.h"

namespace underdig {

void CountLabel::Update() {
  if (text) text->fontSize = text->text.size() <= largeUpTo ? largeSize : smallSize;
}

}  // namespace underdig
