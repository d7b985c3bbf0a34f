#pragma once
#include "platform/engine/behaviour.h"

namespace underdig {

// Makes a piece of the shared sounds each frame where no thread makes them
// (the browser); elsewhere it does nothing.
class SoundMaker : public engine::Behaviour {
 public:
  void Update() override;
};

}  // namespace underdig
