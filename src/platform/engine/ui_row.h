#pragma once

#include "platform/engine/behaviour.h"

namespace underdig::engine {

// Lays the shown children of its object out side by side across its own
// UiRect, in their order, gap apart: they share its width out evenly, each
// at most maxWidth wide (0: no limit), and the group stays centred. A child
// hidden leaves no hole: the others take its room. Heights are kept.
class UiRow : public Behaviour {
 public:
  float gap = 0;       ///< reference pixels between two children
  float maxWidth = 0;  ///< reference pixels; 0: as wide as the share

  void Start() override { Layout(); }
  void Update() override { Layout(); }
  void Layout();
};

}  // namespace underdig::engine
