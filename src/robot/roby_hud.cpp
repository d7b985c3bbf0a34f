// Roby's HUD: the counters and buttons of the game screen, refreshed when US or the hold tells of a change.
#include "robot/roby.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "ads/flagly_mngr.h"
#include "ads/reelo_ads_mngr.h"
#include "platform/app_visibility.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/engine/time.h"
#include "platform/engine/ui_button.h"
#include "platform/engine/ui_image.h"
#include "platform/engine/ui_text.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/saturating.h"
#include "platform/save_status.h"
#include "platform/services.h"
#include "platform/storage_sync.h"
#include "robot/roby_parts.h"
#include "ui/menu_mngr.h"
#include "view/cam.h"
#include "view/sound_mngr.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/options_mngr.h"
#include "world/parcel_mngr.h"
#include "world/pause_link.h"
#include "world/us.h"

namespace underdig {

using namespace roby_parts;

// Keeps the numbers and buttons of the game screen in step with the values behind them. A change
// arrives as a counter kind and is passed to the one refresh that redraws it. Each refresh reads
// the present value anew from US or the hold, so repeated or late calls do no harm, and it leaves
// the display as it was when its source does not exist yet.
void Roby::CounterChanged(US::Counter counter) {
  switch (counter) {
    case US::Counter::Coins:
      UpdateUiCoinCount();
      break;
    case US::Counter::Fuel:
      UpdateUiFuelRem();
      break;
    case US::Counter::Hold:
      UpdateUiCargoRemCount();
      break;
    case US::Counter::Bombs:
      UpdateUiBomb();
      break;
    case US::Counter::Stones:
      UpdateTeleportButton();
      break;
  }
}

// Shows the free slots, not the load: a capacity of 10 with 3 minerals aboard reads 7.
void Roby::UpdateUiCargoRemCount() {
  if (cargo) SetText(txCargoRemCount, std::to_string(cargo->GetContentCapacity() - cargo->iContentCount));
}

void Roby::UpdateUiCoinCount() {
  if (US::ins) SetText(txCoinCount, std::to_string(US::ins->iCoinCount));
}

void Roby::UpdateUiFuelRem() {
  if (!US::ins) return;
  char text[64];
  // The tank gets one decimal, while the capacity drops trailing zeros: 12.34 of 50 reads 12.3/50,
  // and a capacity of 62.5 keeps its half.
  std::snprintf(text, sizeof text, "%.1f/%.7g", static_cast<double>(US::ins->fFuelRem),
                static_cast<double>(US::ins->GetFuelCapacity()));
  SetText(txFuelRem, text);
}

void Roby::UpdateTeleportButton() {
  if (btnTeleport) btnTeleport->interactable = true;
  if (US::ins) SetText(txTeleportReq, std::to_string(US::ins->iTeleportStoneCount));
}

void Roby::UpdateUiBomb() {
  if (!US::ins) return;
  // Depends on the robot's state as well as the bomb count, so a refresh is needed when either
  // changes. MayPress also limits the bomb button to Ready.
  if (btnBomb) btnBomb->interactable = robyState == States::Ready && US::ins->GetBombCount() >= 1;
  SetText(txBombCount,
          std::to_string(US::ins->GetBombCount()) + "/" + std::to_string(US::ins->GetBombCapacity()));
}

}  // namespace underdig
