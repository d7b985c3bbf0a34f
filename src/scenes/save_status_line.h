#pragma once

#include "platform/engine/behaviour.h"

namespace underdig {

namespace engine {
class UiText;
}

// One line at the top of the game screen that says when saving is not
// possible or the last save failed (SaveStatus::Message), and is empty
// otherwise. Stands in until the menus' message channels carry it.
class SaveStatusLine : public engine::Behaviour {
 public:
  engine::UiText* text = nullptr;

  void Update() override;
};

}  // namespace underdig
