#pragma once
#include "platform/engine/behaviour.h"
#include "ui/menu_anim.h"

namespace underdig {

namespace engine {
class UiText;
}

// The slot menu of the welcome scene: three save slots, and a slide into the
// game scene once one is picked.
class MenuWelcome : public engine::Behaviour, public MenuAnimCallBack {
 public:
  static constexpr const char* kGameScene = "Mine";

  MenuAnim* maSlot = nullptr;           ///< the panel with the three slot buttons
  MenuAnim* maLoading = nullptr;        ///< the panel shown while the game scene loads
  engine::UiText* txSlot0 = nullptr;    ///< caption of slot 1
  engine::UiText* txSlot1 = nullptr;    ///< caption of slot 2
  engine::UiText* txSlot2 = nullptr;    ///< caption of slot 3
  engine::UiText* txVersion = nullptr;  ///< the version label

  void Start() override;
  void BtnSlotClick(int iSlotNo);
  void MenuAnimFinished() override;

 private:
  bool slotPicked_ = false;
};

}  // namespace underdig
