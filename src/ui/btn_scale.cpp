#include "ui/btn_scale.h"

#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/engine/ui_button.h"

namespace underdig {

void BtnScale::Start() {
  btn = gameObject->GetComponent<engine::UiButton>();
  fScaleAdd = fScaleAddMult;
}

void BtnScale::Update() {
  if (!btn) return;
  // No pulse time, no pulse: the growth rate is divided by it.
  if (btn->interactable && fAnimTime > 0) {
    fScaleCur += fScaleAdd * engine::Time::deltaTime / fAnimTime;
    if (fScaleAdd > 0 && fScaleCur > fScaleMax) {
      fScaleCur = fScaleMax;
      fScaleAdd = -fScaleAddMult;
    } else if (fScaleAdd < 0 && fScaleCur < 1) {
      fScaleCur = 1;
      fScaleAdd = fScaleAddMult;
    }
    gameObject->localScale = {fScaleCur, fScaleCur};
    return;
  }
  // The pulse keeps its place and resumes when the button can be pressed again.
  const engine::Vec2 rest{vScaleDefault.x, vScaleDefault.y};
  if (!(gameObject->localScale == rest)) gameObject->localScale = rest;
}

}  // namespace underdig
