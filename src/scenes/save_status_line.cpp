#include "scenes/save_status_line.h"

#include "platform/engine/ui_text.h"
#include "platform/save_status.h"

namespace underdig {

void SaveStatusLine::Update() {
  if (text) text->text = SaveStatus::Message();
}

}  // namespace underdig
