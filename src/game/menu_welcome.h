#pragma once
#include <cstddef>
#include <string>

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
  MenuAnim* maStoreNotice = nullptr;    ///< says what became of a damaged store, before the slots
  engine::UiText* txStoreNotice = nullptr;

  // Characters of the notice's lines.
  static constexpr std::size_t kNoticeLineLength = 56;

  void Start() override;
  void BtnSlotClick(int iSlotNo);
  void BtnStoreNoticeOkClick();
  // What the player is told about a store found unusable at this start and
  // put aside; empty when there is nothing to tell.
  static std::string StoreNoticeText();
  void MenuAnimFinished() override;

 private:
  void ShowSlots();
  bool slotPicked_ = false;
};

}  // namespace underdig
