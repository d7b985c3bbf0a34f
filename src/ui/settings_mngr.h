#pragma once
#include <array>
#include <string>

#include "platform/engine/behaviour.h"
#include "world/options_mngr.h"

namespace underdig {

namespace engine {
class SceneObject;
class UiText;
}  // namespace engine

class MenuAnim;

// The settings page, reached from the slot menu and the pause menu: the
// general settings on one panel (volumes, UI scale, full screen, shake,
// rumble), the key and controller bindings on a second. Rebinding waits for
// the next key (or controller button) and tells what came of it. The rows
// themselves are scene content; they read and write OptionsMngr.
class SettingsMngr : public engine::Behaviour {
 public:
  static SettingsMngr* ins;

  SettingsMngr();
  ~SettingsMngr() override;

  MenuAnim* maSettings = nullptr;               ///< the general settings
  MenuAnim* maControls = nullptr;               ///< the bindings
  engine::UiText* txControlsMessage = nullptr;  ///< what the last rebind said

  void Start() override;
  void Update() override;

  // Opens the page over the menu goFrom, which hides until the page closes.
  void ShowSettings(engine::SceneObject* goFrom);
  void BtnSettingsCloseClick();
  void BtnControlsClick();
  void BtnControlsBackClick();
  void BtnKeyClick(int iAction);
  void BtnPadClick(int iAction);
  void BtnResetBindingsClick();
  bool IsOpen() const;

  // The action whose key (pad: button) is awaited, -1 when none.
  int CapturingAction(bool pad) const { return capturePad_ == pad ? captureAction_ : -1; }

 private:
  void StartCapture(int iAction, bool pad);
  void EndCapture(const std::string& message);

  engine::SceneObject* goFrom_ = nullptr;
  int captureAction_ = -1;
  bool capturePad_ = false;
  long captureFrame_ = 0;
};

}  // namespace underdig
