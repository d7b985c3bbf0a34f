#pragma once
#include <cstddef>

#include "platform/engine/behaviour.h"

namespace underdig {

namespace engine {
class UiText;
}

// A count on an icon button ("2/2", "3"): as large as the HUD's figures
// while it is short enough to fit the button, the small size beyond.
class CountLabel : public engine::Behaviour {
 public:
  engine::UiText* text = nullptr;
  float largeSize = 32;  ///< reference pixels
  float smallSize = 16;
  std::size_t largeUpTo = 4;  ///< characters

  void Update() override;
};

}  // namespace underdig
