#include "ui/menu_mngr.h"

#include <cassert>

#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/engine/ui_button.h"
#include "platform/engine/ui_text.h"
#include "robot/roby.h"
#include "ui/menu_anim.h"

namespace underdig {

MenuMngr* MenuMngr::ins = nullptr;

namespace {
using Anim = MenuAnim::MenuAnimTypes;
void Slide(MenuAnim* ma, Anim type) {
  if (ma) ma->StartAnim(type, nullptr, 0.4f);
}
}  // namespace

MenuMngr::MenuMngr() {
  assert(!ins);
  ins = this;
}

MenuMngr::~MenuMngr() {
  if (ins == this) ins = nullptr;
}

void MenuMngr::Hide(MenuAnim* ma) {
  if (ma) ma->gameObject->SetActive(false);
}

bool MenuMngr::InTutorial() const { return Roby::ins && Roby::ins->robyState == Roby::RobyStates::Tutorial; }

void MenuMngr::StartGame() {
  Hide(maSaveGame);
  Slide(maGame, Anim::BottomToCenter);
  Hide(maInformation);
  Hide(maGasStation);
  Hide(maCargo);
  if (txShortInformation) txShortInformation->gameObject->SetActive(false);
  Hide(maStore_1);
  Hide(maBank);
  Hide(maPause);
  Hide(maQuitConfirm);
  if (maCommon) maCommon->gameObject->SetActive(true);
  Hide(maTeleportBase);
}

void MenuMngr::Update() {
  if (fShortInfTimeRem < 0) return;
  fShortInfTimeRem -= engine::Time::deltaTime;
  if (fShortInfTimeRem < 0 && txShortInformation) txShortInformation->gameObject->SetActive(false);
}

void MenuMngr::ShowShortInformation(const std::string& sInf, float fTime) {
  fShortInfTimeRem = fTime;
  if (!txShortInformation) return;
  txShortInformation->text = sInf;
  txShortInformation->gameObject->SetActive(true);
}

void MenuMngr::ShowInformation(const std::string& sInf, bool bRate) {
  if (maInformation) maInformation->gameObject->SetActive(true);
  if (txMenuInfText) txMenuInfText->text = sInf;
  // During the tutorial the bar stays where it is while its texts come and go.
  if (!InTutorial()) Slide(maGame, Anim::CenterToBottom);
  Slide(maInformation, Anim::TopToCenter);
  if (btnRate) btnRate->gameObject->SetActive(bRate);
}

void MenuMngr::HideInformation() {
  Slide(maInformation, Anim::CenterToTop);
  if (!InTutorial()) Slide(maGame, Anim::BottomToCenter);
}

void MenuMngr::ShowMenuGame() { Slide(maGame, Anim::BottomToCenter); }

void MenuMngr::HideMenuGame() { Slide(maGame, Anim::CenterToBottom); }

}  // namespace underdig
