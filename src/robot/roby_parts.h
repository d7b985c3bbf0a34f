#pragma once
// Helpers the source files of Roby share.
#include "platform/engine/scene_object.h"
#include "platform/engine/ui_button.h"
#include "robot/roby.h"
#include "ui/input_mngr.h"
#include "world/pause_link.h"

namespace underdig::roby_parts {

using States = Roby::RobyStates;
using Move = InputMngr::MoveTypes;

inline bool Paused() { return PauseLink::Paused(); }
inline void SetPaused(bool paused) {
  if (PauseLink::ins) PauseLink::ins->SetPaused(paused);
}
inline Move MoveType() { return InputMngr::ins ? InputMngr::ins->moveType : Move::None; }
inline bool Between(States s, States lo, States hi) { return s >= lo && s <= hi; }
// The driving state that follows a drilling state in the same direction.
inline States DriveOf(States dig) {
  switch (dig) {
    case States::DigLeft:
      return States::MineDriveLeft;
    case States::DigRight:
      return States::MineDriveRight;
    case States::DigTop:
      return States::MineDriveTop;
    default:
      return States::MineDriveBottom;
  }
}
inline void Show(engine::UiButton* b, bool shown) {
  if (b && b->gameObject) b->gameObject->SetActive(shown);
}

}  // namespace underdig::roby_parts
