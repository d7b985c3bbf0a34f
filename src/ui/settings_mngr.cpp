/*
 * Runs the settings panel and the controls page behind it, where a key or pad button can be given
 * to an action. ShowSettings hides the screen it was opened from, and closing puts that screen
 * back. StartCapture notes the action and holds the UI focus; Update then watches the input each
 * frame until a press, a cancel or a closed page leads to EndCapture, which lets the focus go.
 */
#include "ui/settings_mngr.h"

#include <cassert>

#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/engine/ui_focus.h"
#include "platform/engine/ui_rect.h"
#include "platform/engine/ui_text.h"
#include "platform/input.h"
#include "ui/menu_anim.h"

namespace underdig {

SettingsMngr* SettingsMngr::ins = nullptr;

namespace {
using Anim = MenuAnim::MenuAnimTypes;
bool Shown(const MenuAnim* ma) { return ma && ma->gameObject->ActiveSelf(); }
// A page swapped in without a slide would stay where it last stood, so it is put at the centre by
// hand. ma must not be null.
void Centre(MenuAnim* ma) {
  if (auto* r = ma->gameObject->GetComponent<engine::UiRect>()) r->center = engine::UiRect::kRefCenter;
}
}  // namespace

SettingsMngr::SettingsMngr() {
  assert(!ins);
  ins = this;
}

SettingsMngr::~SettingsMngr() {
  if (ins != this) return;
  ins = nullptr;
  // A capture still waiting holds the focus, and that hold would outlive this object.
  if (captureAction_ >= 0) engine::UiFocus::Hold(false);
}

void SettingsMngr::Start() {
  if (maSettings) maSettings->gameObject->SetActive(false);
  if (maControls) maControls->gameObject->SetActive(false);
}

bool SettingsMngr::IsOpen() const { return Shown(maSettings) || Shown(maControls); }

void SettingsMngr::ShowSettings(engine::SceneObject* goFrom) {
  // A second call would replace goFrom_, and the first screen would then stay hidden after
  // closing.
  if (IsOpen()) return;
  goFrom_ = goFrom;
  if (goFrom_) goFrom_->SetActive(false);
  // The window may have been switched by F11 since.
  if (OptionsMngr::ins) OptionsMngr::ins->bFullScreen = Input::IsFullscreen();
  if (maSettings) maSettings->StartAnim(Anim::TopToCenter, nullptr, 0.3f);
}

void SettingsMngr::BtnSettingsCloseClick() {
  if (!Shown(maSettings)) return;
  maSettings->StartAnim(Anim::CenterToTop, nullptr, 0.3f);
  if (OptionsMngr::ins) OptionsMngr::ins->Store();
  if (goFrom_) goFrom_->SetActive(true);
  goFrom_ = nullptr;
}

void SettingsMngr::BtnControlsClick() {
  if (!Shown(maSettings) || !maControls) return;
  maSettings->gameObject->SetActive(false);
  if (txControlsMessage) txControlsMessage->text = "";
  maControls->gameObject->SetActive(true);
  Centre(maControls);
}

void SettingsMngr::BtnControlsBackClick() {
  if (!Shown(maControls)) return;
  EndCapture("");
  maControls->gameObject->SetActive(false);
  if (maSettings) {
    maSettings->gameObject->SetActive(true);
    Centre(maSettings);
  }
}

void SettingsMngr::BtnKeyClick(int iAction) { StartCapture(iAction, false); }
void SettingsMngr::BtnPadClick(int iAction) { StartCapture(iAction, true); }

void SettingsMngr::BtnResetBindingsClick() {
  if (!OptionsMngr::ins) return;
  EndCapture("Keys and buttons are back to their defaults");
  OptionsMngr::ins->ResetBindings();
  OptionsMngr::ins->Store();
}

void SettingsMngr::StartCapture(int iAction, bool pad) {
  // The range check is what lets Update cast captureAction_ straight to an action.
  if (!Shown(maControls) || iAction < 0 || iAction >= OptionsMngr::kActionCount) return;
  captureAction_ = iAction;
  capturePad_ = pad;
  captureFrame_ = engine::Time::frameCount;
  engine::UiFocus::Hold(true);
  if (txControlsMessage)
    txControlsMessage->text = pad ? "Press a controller button (B: cancel)" : "Press a key (Esc: cancel)";
}

void SettingsMngr::EndCapture(const std::string& message) {
  if (captureAction_ >= 0) engine::UiFocus::Hold(false);
  captureAction_ = -1;
  if (txControlsMessage) txControlsMessage->text = message;
}

void SettingsMngr::Update() {
  if (captureAction_ < 0) return;
  // The key that pressed the button is no answer.
  if (engine::Time::frameCount == captureFrame_) return;
  if (!Shown(maControls) || !OptionsMngr::ins) {
    EndCapture("");
    return;
  }
  const auto action = static_cast<OptionsMngr::Actions>(captureAction_);
  const std::string name = OptionsMngr::ActionName(action);
  // A mouse click elsewhere gives up waiting.
  if (Input::GetMouseButtonDown(0)) {
    EndCapture("");
    return;
  }
  if (!capturePad_) {
    Key key{};
    // Escape is tested before AnyKeyDown, so it cancels and cannot be bound here; B has the same
    // part on the pad.
    if (Input::GetKeyDown(Key::Escape)) {
      EndCapture("");
    } else if (Input::AnyKeyDown(key)) {
      const std::string why = OptionsMngr::ins->BindKey(action, key);
      // BindKey answers with the reason when it refuses the key, and with an empty string when the
      // binding was made.
      EndCapture(why.empty() ? name + ": " + KeyName(key) : why);
    }
    return;
  }
  PadButton button{};
  // Escape works here too, so the wait for a pad button can be ended from the keyboard.
  if (Input::GetPadButtonDown(PadButton::B) || Input::GetKeyDown(Key::Escape)) {
    EndCapture("");
  } else if (Input::AnyPadButtonDown(button)) {
    const std::string why = OptionsMngr::ins->BindPad(action, button);
    EndCapture(why.empty() ? name + ": " + PadButtonName(button) : why);
  }
}

}  // namespace underdig
