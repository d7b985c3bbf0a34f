#include "ui/input_mngr.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/engine/camera.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_button.h"
#include "platform/engine/ui_focus.h"
#include "platform/input.h"
#include "ui/map_mngr.h"
#include "view/cam.h"
#include "world/cell.h"
#include "world/parcel_mngr.h"
#include "world/robot_link.h"

namespace underdig {

InputMngr* InputMngr::ins = nullptr;

InputMngr::InputMngr() {
  assert(!ins);
  ins = this;
  MapTarget::ins = this;
}

InputMngr::~InputMngr() {
  if (ins == this) ins = nullptr;
  if (MapTarget::ins == this) MapTarget::ins = nullptr;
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

bool InputMngr::IsPressHeldOnControl() {
  if (bTouchScreen) return IsPointerOverControl(true);
  const bool over = IsPointerOverControl(false);
  if (Input::GetMouseButtonDown(0)) pressOnControl_ = over;
  const bool pressed = Input::GetMouseButton(0) || Input::GetMouseButtonUp(0);
  const bool held = pressed && (over || pressOnControl_);
  if (!pressed) pressOnControl_ = false;
  return held;
}

InputMngr::MoveTypes InputMngr::KeyboardMove() {
  const float h = Input::GetAxisRaw("Horizontal");
  if (std::fabs(h) >= 0.01f) return h > 0 ? MoveTypes::Right : MoveTypes::Left;
  const float v = Input::GetAxisRaw("Vertical");
  if (std::fabs(v) < 0.01f) return MoveTypes::None;
  return v > 0 ? MoveTypes::Up : MoveTypes::Bottom;
}

void InputMngr::Update() {
  const bool inMap = RobotLink::ins && RobotLink::ins->InMap();
  UpdateActions(inMap);
  // Keys pan the map wherever the mouse rests, on the map button too; not
  // while they move about the map menu.
  if (inMap && !bTouchScreen && !engine::UiFocus::Scope()) UpdateMapKeys();
  const MoveTypes keys = bTouchScreen ? MoveTypes::None : KeyboardMove();
  const MoveTypes keysBefore = lastKeys_;
  lastKeys_ = keys;
  // A direction set by an arrow button held under the pointer must not be
  // overwritten by the keyboard while the button is held. A mouse only
  // resting on a control holds nothing: after a click on a button the keys
  // drive at once.
  if (IsPressHeldOnControl()) {
    // A key let go is let go all the same: the robot must not drive on
    // because the mouse was on a button as the key came up.
    if (!inMap && keysBefore != MoveTypes::None && keys != keysBefore && moveType == keysBefore)
      moveType = MoveTypes::None;
    return;
  }
  if (inMap) {
    if (bTouchScreen)
      UpdateMapTouchScreen();
    else
      UpdateMapMouse();
    return;
  }
  bCamUseMapTarget = false;
  fDeltaX = 0;
  fDeltaY = 0;
  if (!bTouchScreen) UpdateKeyboard();
}

void InputMngr::UpdateKeyboard() { moveType = KeyboardMove(); }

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
  if (MapMngr::ins) MapMngr::ins->SetSelectedCell(cell);
  if (camGo && cell) {
    camGo->localPosition = {static_cast<float>(cell->iCellX), static_cast<float>(cell->iCellY), camZ};
    if (Cam::ins) Cam::ins->SetStartPos(false);
  }
}

void InputMngr::MapClearSelectedCell() {
  if (srCellSelected) srCellSelected->SetActive(false);
  if (MapMngr::ins) MapMngr::ins->ClearSelected();
}

// ---------------------------------------------------------------- map gestures

void InputMngr::UpdateMapTouchScreen() {
  // Only the first finger drives the gesture.
  if (Input::touchCount() < 1) return;
  const Touch t = Input::GetTouch(0);
  switch (t.phase) {
    case TouchPhase::Began:
      MapTouchBegin(t.position.x, t.position.y);
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      MapTouchEnd(t.position.x, t.position.y);
      break;
    default:
      MapTouchMove(t.position.x, t.position.y);
  }
}

void InputMngr::UpdateMapMouse() {
  const engine::Vec2 m = Input::mousePosition();
  if (Input::GetMouseButtonDown(0)) MapTouchBegin(m.x, m.y);
  if (Input::GetMouseButton(0)) MapTouchMove(m.x, m.y);
  if (Input::GetMouseButtonUp(0)) MapTouchEnd(m.x, m.y);
}

void InputMngr::UpdateMapKeys() {
  // A desktop convenience: the arrow keys or a stick pan the map too.
  const float h = Input::GetAxisRaw("Horizontal"), v = Input::GetAxisRaw("Vertical");
  if (std::fabs(h) < 0.01f && std::fabs(v) < 0.01f) return;
  engine::SceneObject* camGo = engine::Camera::main ? engine::Camera::main->gameObject : nullptr;
  if (!camGo) return;
  // As a drag does: the window follows the camera and would rebind the
  // selected cell's object to another place.
  if (srCellSelected && srCellSelected->ActiveSelf()) MapClearSelectedCell();
  bCamUseMapTarget = false;
  const float step = fMapKeyPanSpeed * engine::Time::deltaTime;
  engine::Vec3 p = camGo->localPosition;
  p.x += h * step;
  p.y = std::min(p.y + v * step, fMapCamMaxY);
  camGo->localPosition = p;
}

void InputMngr::UpdateActions(bool inMap) {
  // A panel that takes the keys has them (and a key it used this frame is spent).
  if (engine::UiFocus::Scope() || engine::UiFocus::TookInput()) return;
  using A = OptionsMngr::Actions;
  auto press = [this](A a) {
    if (engine::UiButton* b = listBtnAction[static_cast<size_t>(a)]) b->Press();
  };
  if (inMap) {
    if (OptionsMngr::IsPressed(A::Map) || Input::GetKeyDown(Key::Escape) ||
        Input::GetPadButtonDown(PadButton::B)) {
      press(A::Map);
      return;
    }
    if (Input::GetKeyDown(Key::Enter) || Input::GetKeyDown(Key::Space) ||
        Input::GetPadButtonDown(PadButton::A))
      MapSelectCentre();
    if (OptionsMngr::IsPressed(A::MapMenu) && MapMngr::ins && MapMngr::ins->goMenuMap)
      engine::UiFocus::Enter(MapMngr::ins->goMenuMap->GetComponent<engine::UiFocusScope>());
    return;
  }
  for (int i = 0; i < OptionsMngr::kActionCount; ++i) {
    const A a = static_cast<A>(i);
    // One action a frame: a press that opens a menu leaves the rest to the menu.
    if (a != A::MapMenu && OptionsMngr::IsPressed(a)) {
      press(a);
      return;
    }
  }
}

void InputMngr::MapSelectCentre() {
  int x = 0, y = 0;
  if (!ScreenToCell(static_cast<float>(Input::screenWidth()) / 2,
                    static_cast<float>(Input::screenHeight()) / 2, x, y))
    return;
  Cell* cell = ParcelMngr::ins ? ParcelMngr::ins->GetCell(x, y) : nullptr;
  if (!cell || !cell->cellInfo) return;
  MapSetSelectedCell(cell, x, y);
  bCamUseMapTarget = true;
}

bool InputMngr::ScreenToCell(float sx, float sy, int& x, int& y) {
  if (!engine::Camera::main) return false;
  const engine::Vec2 w = engine::Camera::main->ScreenToWorld({sx, sy});
  // A point halfway between two cell centres belongs to the lower one.
  x = static_cast<int>(std::ceil(w.x - 0.5f));
  y = static_cast<int>(std::ceil(w.y - 0.5f));
  return true;
}

void InputMngr::MapTouchBegin(float fX, float fY) {
  MapClearSelectedCell();
  bCamUseMapTarget = false;
  fStartX = fX;
  fStartY = fY;
  if (engine::Camera::main) vMapCamStartPos = engine::Camera::main->gameObject->localPosition;
  ScreenToCell(fX, fY, iMapTouchX, iMapTouchY);
  bMapMoved = false;
}

void InputMngr::MapTouchMove(float fX, float fY) {
  const engine::Camera* cam = engine::Camera::main;
  if (!cam) return;
  // Pixels per world unit by the zoom asked for, not as drawn: the whole-
  // pixel scale and the view's bound differ from one window to the next,
  // and a drag and its threshold must not.
  const float p = static_cast<float>(Input::screenHeight()) / (2 * cam->orthographicSize);
  // A minimised window has no height: no step rather than a camera at NaN.
  if (!(p > 0) || !std::isfinite(p)) return;
  fDeltaX = (fX - fStartX) / p;
  fDeltaY = (fY - fStartY) / p;
  if (!bMapMoved && (std::fabs(fDeltaX) > fMapDragThreshold || std::fabs(fDeltaY) > fMapDragThreshold))
    bMapMoved = true;
  cam->gameObject->localPosition = {vMapCamStartPos.x - fDeltaX,
                                    std::min(vMapCamStartPos.y - fDeltaY, fMapCamMaxY), vMapCamStartPos.z};
}

void InputMngr::MapTouchEnd(float fX, float fY) {
  if (bMapMoved) return;
  int x = 0, y = 0;
  if (!ScreenToCell(fX, fY, x, y) || x != iMapTouchX || y != iMapTouchY) return;
  Cell* cell = ParcelMngr::ins ? ParcelMngr::ins->GetCell(iMapTouchX, iMapTouchY) : nullptr;
  if (!cell || !cell->cellInfo) return;
  MapSetSelectedCell(cell, iMapTouchX, iMapTouchY);
  bMapMoved = false;
  bCamUseMapTarget = true;
}

}  // namespace underdig
