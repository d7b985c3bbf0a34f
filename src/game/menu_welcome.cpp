#include "game/menu_welcome.h"

#include <string>

#include "game/us.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui_text.h"

namespace underdig {

void MenuWelcome::Start() {
  if (txVersion) txVersion->text = "";
  if (maSlot) maSlot->gameObject->SetActive(false);
  if (maLoading) maLoading->gameObject->SetActive(false);
  if (maSlot) maSlot->StartAnim(MenuAnim::MenuAnimTypes::BottomToCenter, nullptr, 0.4f);
  engine::UiText* captions[] = {txSlot0, txSlot1, txSlot2};
  for (size_t i = 0; i < 3; ++i) {
    if (!captions[i]) continue;
    const bool empty = !US::ins || US::ins->listSlotGameIds[i] < 0;
    captions[i]->text = "Slot " + std::to_string(i + 1) + " - " + (empty ? "Empty" : "Load");
  }
}

void MenuWelcome::BtnSlotClick(int iSlotNo) {
  // One pick per visit: a second press while the panels slide would hand
  // another empty slot a game id of its own.
  if (slotPicked_) return;
  slotPicked_ = true;
  if (US::ins) US::ins->SetSlot(iSlotNo);
  if (maSlot) maSlot->StartAnim(MenuAnim::MenuAnimTypes::CenterToLeft, this, 0.4f);
  if (maLoading) maLoading->StartAnim(MenuAnim::MenuAnimTypes::RightToCenter, this, 0.4f);
}

void MenuWelcome::MenuAnimFinished() { engine::SceneManager::LoadScene(kGameScene); }

}  // namespace underdig
