#pragma once
#include <array>
#include <cstdint>

#include "platform/engine/behaviour.h"
#include "platform/engine/vec3.h"
#include "view/map_target.h"
#include "world/options_mngr.h"

namespace underdig {

namespace engine {
class SceneObject;
class UiButton;
}  // namespace engine

class Cell;

// Turns the player's input into the one direction the robot reads each
// frame: keys, a controller and the four on-screen arrows; in the map view,
// gestures pan the camera and select a cell. The keys and buttons of the
// actions (OptionsMngr) press the game screen's own buttons, so they do
// exactly what a click would; in the map view a key selects the cell in the
// middle and another hands the keys to the map menu.
class InputMngr : public engine::Behaviour, public MapTarget {
 public:
  enum class MoveTypes : std::int32_t { None = 0, Left = 1, Right = 2, Up = 3, Bottom = 4 };

  static InputMngr* ins;
  static constexpr float fMapDragThreshold = 0.05f;  ///< world units a tap may wander before it is a pan
  static constexpr float fMapCamMaxY = 5;            ///< the map camera never rises above this world y
  static constexpr float fMapKeyPanSpeed = 12;       ///< world units a second the keys pan the map

  InputMngr();
  ~InputMngr() override;

  bool bTouchScreen = false;                      ///< Android or iPhone host; decided at scene start
  MoveTypes moveType = MoveTypes::None;           ///< the direction asked for now; the robot writes it too
  float fStartX = 0, fStartY = 0;                 ///< screen pixels where the map gesture began
  float fDeltaX = 0, fDeltaY = 0;                 ///< world units the gesture moved from its start
  engine::Vec3 vMapCamStartPos;                   ///< camera position when the gesture began
  int iMapTouchX = 10, iMapTouchY = 10;           ///< cell under the gesture's start
  int iMapSelectedX = 0, iMapSelectedY = 0;       ///< last selected cell
  bool bMapMoved = false;                         ///< the gesture passed the drag threshold: a pan
  engine::SceneObject* srCellSelected = nullptr;  ///< the selection marker
  // The button each action presses (none for the map menu's key).
  std::array<engine::UiButton*, OptionsMngr::kActionCount> listBtnAction{};

  void Start() override;
  void Update() override;

  void BtnCtrlLeft() { moveType = MoveTypes::Left; }
  void BtnCtrlRight() { moveType = MoveTypes::Right; }
  void BtnCtrlUp() { moveType = MoveTypes::Up; }
  void BtnCtrlDown() { moveType = MoveTypes::Bottom; }
  void BtnCtrlPointerUp() { moveType = MoveTypes::None; }

  void MapSetSelectedCell(Cell* cell, int x, int y);
  void MapClearSelectedCell();
  // Selects the cell in the middle of the screen, as a tap there would.
  void MapSelectCentre();

  // One step of a map gesture at a screen point in pixels (y up).
  void MapTouchBegin(float fX, float fY);
  void MapTouchMove(float fX, float fY);
  void MapTouchEnd(float fX, float fY);

  // Whether the pointer (a touch host's first finger, else the mouse) is over a control.
  static bool IsPointerOverControl(bool touchScreen);

 private:
  // The question the frame update asks first: does a press on a control hold
  // the input? On a touch host, a finger on a control; elsewhere the mouse
  // button held on a control, or pressed on one until its release, while a
  // mouse merely resting on a control holds nothing.
  bool IsPressHeldOnControl();
  // The direction the keys and the controller give now.
  static MoveTypes KeyboardMove();
  void UpdateKeyboard();
  void UpdateMapTouchScreen();
  void UpdateMapMouse();
  void UpdateMapKeys();
  void UpdateActions(bool inMap);
  // The cell under a screen point; false without a camera.
  static bool ScreenToCell(float sx, float sy, int& x, int& y);

  bool pressOnControl_ = false;           // the mouse button went down over a control
  MoveTypes lastKeys_ = MoveTypes::None;  // what the keys gave last frame
};

}  // namespace underdig
