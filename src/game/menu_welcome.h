#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "ui/menu_anim.h"

namespace underdig {

namespace engine {
class UiButton;
class UiImage;
class UiText;
struct Sprite;
}  // namespace engine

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
  // The slot cards: under a game's caption its deepest row, coins and time
  // played, a picture of the deepest band it reached, and its records.
  std::array<engine::UiText*, 3> listTxSlotInfo{};        ///< the second line
  std::array<engine::UiImage*, 3> listImgSlotBand{};      ///< the band's picture
  std::array<engine::UiButton*, 3> listBtnSlotRecords{};  ///< opens the slot's records
  std::vector<const engine::Sprite*> listSpriteBand;      ///< one picture per depth band, the surface first
  std::function<void(int iSlotNo, int iGameId)> onShowRecords;  ///< shows a slot's records page

  // Characters of the notice's lines.
  static constexpr std::size_t kNoticeLineLength = 56;

  void Start() override;
  void BtnSlotClick(int iSlotNo);
  // Opens the records of a slot that holds a game; the slots come back when they close.
  void BtnSlotRecordsClick(int iSlotNo);
  void RecordsClosed();
  // "Row -123 | 1,234 coins | 1h 05m" for a stored game.
  static std::string SlotInfoText(int iGameId);
  void BtnStoreNoticeOkClick();
  // What the player is told about a store found unusable at this start and
  // put aside; empty when there is nothing to tell.
  static std::string StoreNoticeText();
  void MenuAnimFinished() override;

 private:
  void ShowSlots();
  void FillSlotCards();
  bool slotPicked_ = false;
  bool recordsOpen_ = false;
};

}  // namespace underdig
