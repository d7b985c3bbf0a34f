#include "ui/input_mngr.h"

#include <cassert>
#include <cmath>

#include "platform/engine/camera.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui.h"
#include "platform/input.h"
#include "robot/roby.h"
#include "view/cam.h"
#include "world/cell.h"

namespace underdig {

InputMngr* InputMngr::ins = nullptr;

InputMngr::InputMngr() {
  assert(!ins);
  ins = this;
}

InputMngr::~InputMngr() {
  if (ins == this) ins = nullptr;
}

void InputMngr::Start() {
  if (srCellSelected) srCellSelected->SetActive(false);
  bTouchScreen = Input::IsTouchPlatform();
  iMapTouchX = 10;
  iMapTouchY = 10;
  bMapMoved = false;
  bCamUseMapTarget = false;
}

bool InputMngr::IsPointerOverControl(bool touchScreen) {
  if (touchScreen) return Input::touchCount() > 0 && engine::IsPointerOverUi(Input::GetTouch(0).position);
  return engine::IsPointerOverUi(Input::mousePosition());
}

void InputMngr::Update() {
  // A direction set by an arrow button under the pointer must not be
  // overwritten by the keyboard while the button is held.
  if (IsPointerOverControl(bTouchScreen)) return;
  if (Roby::ins && Roby::ins->robyState == Roby::RobyStates::Map) return;
  bCamUseMapTarget = false;
  fDeltaX = 0;
  fDeltaY = 0;
  if (!bTouchScreen) UpdateKeyboard();
}

void InputMngr::UpdateKeyboard() {
  const float h = Input::GetAxisRaw("Horizontal");
  if (std::fabs(h) >= 0.01f) {
    moveType = h > 0 ? MoveTypes::Right : MoveTypes::Left;
    return;
  }
  const float v = Input::GetAxisRaw("Vertical");
  if (std::fabs(v) < 0.01f)
    moveType = MoveTypes::None;
  else
    moveType = v > 0 ? MoveTypes::Up : MoveTypes::Bottom;
}

void InputMngr::MapSetSelectedCell(Cell* cell, int x, int y) {
  iMapSelectedX = x;
  iMapSelectedY = y;
  engine::SceneObject* camGo = engine::Camera::main ? engine::Camera::main->gameObject : nullptr;
  const float camZ = camGo ? camGo->localPosition.z : 0.0f;
  vMapTarget = {static_cast<float>(x), static_cast<float>(y), camZ};
  if (srCellSelected) {
    srCellSelected->SetActive(true);
    srCellSelected->localPosition = {static_cast<float>(x), static_cast<float>(y),
                                     srCellSelected->localPosition.z};
  }
  // The map menu (MapMngr.SetSelectedCell) joins with the map view.
  if (camGo && cell) {
    camGo->localPosition = {static_cast<float>(cell->iCellX), static_cast<float>(cell->iCellY), camZ};
    if (Cam::ins) Cam::ins->SetStartPos(false);
  }
}

void InputMngr::MapClearSelectedCell() {
  if (srCellSelected) srCellSelected->SetActive(false);
  // The map menu (MapMngr.ClearSelected) joins with the map view.
}

}  // namespace underdig
