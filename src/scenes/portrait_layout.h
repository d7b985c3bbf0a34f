#pragma once
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/vec2.h"

namespace underdig {

namespace engine {
class UiRect;
}

// Moves a few rectangles to other places while the window stands upright:
// a phone held upright has room for the HUD in two rows, not in one, and
// the action button rises clear of the robot's buttons. Checked every frame,
// so turning the window moves them back.
class PortraitLayout : public engine::Behaviour {
 public:
  struct Place {
    engine::UiRect* rect = nullptr;
    engine::Vec2 center;  ///< reference pixels, as UiRect::center
    engine::Vec2 anchor;
  };
  // rect's place now stays for landscape; portrait is where it goes upright.
  void Add(engine::UiRect* rect, engine::Vec2 portraitCenter, engine::Vec2 portraitAnchor);
  void Update() override;
  // True for a window narrower than it is tall.
  static bool Portrait(int width, int height) { return width < height; }

 private:
  struct Entry {
    Place landscape, portrait;
  };
  std::vector<Entry> entries_;
  int applied_ = -1;  ///< 1 portrait, 0 landscape, -1 not yet placed
};

}  // namespace underdig
