/*
 * Runs the slot menu, from its first slide to loading the game scene. Start hides the panels, then
 * brings in either the notice about a set-aside store or the slots; confirming the notice leads on
 * to the slots. Picking a slot stores it in US and slides the panels, and the end of that slide
 * loads the scene. Opening a slot's records moves the slots away until RecordsClosed brings them
 * back. The flags slotPicked_ and recordsOpen_ keep these two ways out of the menu from
 * overlapping.
 */
#include "game/menu_welcome.h"

#include <algorithm>
#include <string>

#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui_button.h"
#include "platform/engine/ui_image.h"
#include "platform/engine/ui_rect.h"
#include "platform/engine/ui_text.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "world/cell_look.h"
#include "world/records.h"
#include "world/us.h"

namespace underdig {

namespace {

// Breaks text into lines of at most width characters at spaces, and a
// word longer than a line (a folder's path) after a '/'.
std::string Wrap(const std::string& text, std::size_t width) {
  // Words gather in line, and flush moves it to out with a break before each line but the first.
  // Blank lines inside the text survive, while one at its very start or end disappears.
  std::string out, line;
  auto flush = [&] {
    if (!out.empty()) out += '\n';
    out += line;
    line.clear();
  };
  std::size_t start = 0;
  // The last word ends at text.size(), so start then becomes size + 1 and the loop stops; an empty
  // text makes one pass and yields nothing.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
    std::string word = text.substr(start, end - start);
    while (word.size() > width) {
      if (!line.empty()) flush();
      // The slash stays at the end of its piece. With width 10, "/home/user/saves" finds the slash
      // at index 5 and splits into "/home/" and "user/saves". A slash at index 0 counts as none,
      // as it would leave a piece of one character; the cut then falls at width.
      std::size_t cut = word.rfind('/', width - 1);
      cut = cut == std::string::npos || cut == 0 ? width : cut + 1;
      line = word.substr(0, cut);
      flush();
      word.erase(0, cut);
    }
    // The 1 is the joining space: at width 56 a line of 50 characters still takes a word of 5, but
    // not one of 6.
    if (!line.empty() && line.size() + 1 + word.size() > width) flush();
    if (!word.empty()) line += (line.empty() ? "" : " ") + word;
    if (end < text.size() && text[end] == '\n') flush();
    start = end + 1;
  }
  if (!line.empty()) flush();
  return out;
}

}  // namespace

std::string MenuWelcome::StoreNoticeText() {
  using Found = SettingsStore::SetAsideReport::Found;
  if (!Services::settings) return {};
  const SettingsStore::SetAsideReport& r = Services::settings->SetAside();
  std::string what;
  switch (r.found) {
    case Found::kNothing:
      return {};
    case Found::kDamaged:
      what = "The file of your saved games was damaged.";
      break;
    case Found::kForeign:
      what = "The file of your saved games was not one this game can read.";
      break;
    case Found::kNotAFile:
      what = "Something that is not a file stood where your saved games are kept.";
      break;
  }
  // The line breaks around the path give it lines of its own, which Wrap keeps.
  std::string text = what + " It was moved aside, unchanged, to\n" + r.copyPath + "\n";
  if (r.valuesRecovered > 0)
    text += std::to_string(r.valuesRecovered) + " saved values were read back from it into the slots.";
  else if (r.found == Found::kNotAFile)
    text += "The slots start empty.";
  else
    text += "Nothing could be read back from it: the slots start empty.";
  return text;
}

void MenuWelcome::Start() {
  if (txVersion) txVersion->text = "";
  if (maSlot) maSlot->gameObject->SetActive(false);
  if (maLoading) maLoading->gameObject->SetActive(false);
  if (maStoreNotice) maStoreNotice->gameObject->SetActive(false);
  // A notice with text implies that Services::settings is set, so the condition below can
  // dereference it without checking again.
  const std::string notice = StoreNoticeText();
  // Told once a run, before any slot can be picked: the slots as they stand
  // now are what could be saved from the damaged file.
  if (!notice.empty() && !Services::settings->SetAside().told && maStoreNotice) {
    if (txStoreNotice) txStoreNotice->text = Wrap(notice, kNoticeLineLength);
    maStoreNotice->StartAnim(MenuAnim::MenuAnimTypes::BottomToCenter, nullptr, 0.4f);
  } else {
    ShowSlots();
  }
  FillSlotCards();
}

std::string MenuWelcome::SlotInfoText(int iGameId) {
  if (!Services::settings) return {};
  SettingsStore& store = *Services::settings;
  const Records r = Records::Load(store, iGameId);
  // The key carries the game id, as in "g_7_iCoinCount" for game 7; 100 is the fallback handed to
  // GetInt.
  const int coins = store.GetInt("g_" + std::to_string(iGameId) + "_iCoinCount", 100);
  return "Row " + (r.iDeepestRow == 0 ? std::string("0") : "-" + Records::NumberText(r.iDeepestRow)) + " | " +
         Records::NumberText(coins) + " coins | " + Records::PlayTimeText(r.iSecondsPlayed);
}

void MenuWelcome::FillSlotCards() {
  engine::UiText* captions[] = {txSlot0, txSlot1, txSlot2};
  for (size_t i = 0; i < 3; ++i) {
    // A negative id marks an empty slot, and without US all three slots count as empty.
    const int id = US::ins ? US::ins->listSlotGameIds[i] : -1;
    const bool empty = id < 0;
    if (captions[i]) {
      captions[i]->text = "Slot " + std::to_string(i + 1) + " - " + (empty ? "Empty" : "Load");
      // An empty slot keeps its caption in the middle; a game's moves up for its second line.
      if (auto* rect = captions[i]->gameObject->GetComponent<engine::UiRect>()) {
        rect->center = empty ? engine::Vec2{0, 0} : engine::Vec2{40, 17};
        rect->size = empty ? engine::Vec2{540, 84} : engine::Vec2{440, 40};
      }
    }
    if (listTxSlotInfo[i]) {
      listTxSlotInfo[i]->gameObject->SetActive(!empty);
      if (!empty) listTxSlotInfo[i]->text = SlotInfoText(id);
    }
    if (listImgSlotBand[i]) {
      listImgSlotBand[i]->gameObject->SetActive(!empty);
      if (!empty && Services::settings && !listSpriteBand.empty()) {
        const int deepest = Records::Load(*Services::settings, id).iDeepestRow;
        // The depth is negated because rows below the surface are negative. Clamping gives bands
        // past the list its last picture: with 4 pictures, band 6 shows index 3. The check for an
        // empty list above keeps the upper bound from becoming -1.
        const int band =
            std::clamp(CellLook::BandOf(0, -deepest), 0, static_cast<int>(listSpriteBand.size()) - 1);
        listImgSlotBand[i]->sprite = listSpriteBand[static_cast<size_t>(band)];
      }
    }
    if (listBtnSlotRecords[i]) listBtnSlotRecords[i]->gameObject->SetActive(!empty);
  }
}

void MenuWelcome::BtnSlotRecordsClick(int iSlotNo) {
  if (slotPicked_ || recordsOpen_ || iSlotNo < 0 || iSlotNo > 2 || !US::ins) return;
  const int id = US::ins->listSlotGameIds[static_cast<size_t>(iSlotNo)];
  if (id < 0) return;
  // Stays set until RecordsClosed, so neither a slot nor another records page can be opened
  // meanwhile.
  recordsOpen_ = true;
  if (maSlot) maSlot->StartAnim(MenuAnim::MenuAnimTypes::CenterToBottom, nullptr, 0.4f);
  if (onShowRecords) onShowRecords(iSlotNo, id);
}

void MenuWelcome::RecordsClosed() {
  if (!recordsOpen_) return;
  recordsOpen_ = false;
  if (maSlot) maSlot->StartAnim(MenuAnim::MenuAnimTypes::BottomToCenter, nullptr, 0.4f);
}

void MenuWelcome::ShowSlots() {
  if (maSlot) maSlot->StartAnim(MenuAnim::MenuAnimTypes::BottomToCenter, nullptr, 0.4f);
}

void MenuWelcome::BtnStoreNoticeOkClick() {
  // A press after the notice has been hidden is ignored, so the slots don't slide in a second
  // time.
  if (!maStoreNotice || !maStoreNotice->gameObject->ActiveSelf()) return;
  if (Services::settings) Services::settings->SetAsideTold();
  maStoreNotice->gameObject->SetActive(false);
  ShowSlots();
}

void MenuWelcome::BtnSlotClick(int iSlotNo) {
  // One pick per visit: a second press while the panels slide would hand
  // another empty slot a game id of its own.
  if (slotPicked_ || recordsOpen_) return;
  slotPicked_ = true;
  if (US::ins) US::ins->SetSlot(iSlotNo);
  if (maSlot) maSlot->StartAnim(MenuAnim::MenuAnimTypes::CenterToLeft, this, 0.4f);
  if (maLoading) maLoading->StartAnim(MenuAnim::MenuAnimTypes::RightToCenter, this, 0.4f);
}

// Both slides of BtnSlotClick name this object as their callback; the other slides started here
// pass nullptr and so don't lead to the game scene.
void MenuWelcome::MenuAnimFinished() { engine::SceneManager::LoadScene(kGameScene); }

}  // namespace underdig
