/*
 * Keeps one entry per stone that is counting down and holds its pictures slightly left or right of
 * rest. Update matches entries to the falling list by cell, advances wobble and dust, then
 * releases the entries it did not meet. Dust holders are lent out: a new entry takes one from
 * listGoDust and Release puts it back.
 */
#include "scenes/stone_wobble.h"

#include <algorithm>
#include <cmath>

#include "game/game_mngr.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/engine/time.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/parcel_mngr.h"

namespace underdig {

// Squaring keeps the wobble slow for longer: half-way through the wait done is 0.5, which gives 2
// + 10 * 0.25 = 4.5, not 7.
float StoneWobble::Frequency(float remaining) {
  const float done = std::clamp(1.0f - remaining / ParcelMngr::fStoneFallingTimeTotal, 0.0f, 1.0f);
  return 2.0f + 10.0f * done * done;
}

void StoneWobble::Place(Shaking& s, float shift) {
  for (engine::SceneObject* layer : {s.cell->goBg, s.cell->goEnv, s.cell->goFr})
    if (layer) layer->localPosition.x = shift;
}

// Still writes to the cell's layers, so a cell must outlive its entry even after leaving the
// falling list.
void StoneWobble::Release(Shaking& s) {
  Place(s, 0);
  if (s.dust) {
    s.dust->SetActive(false);
    listGoDust.push_back(s.dust);
  }
}

void StoneWobble::Update() {
  const ParcelMngr* parcels = ParcelMngr::ins;
  // Paused, the countdown stands still and so does the stone.
  const float dt = GameMngr::ins && GameMngr::ins->bPaused ? 0.0f : engine::Time::deltaTime;
  for (Shaking& s : shaking_) s.seen = false;
  if (parcels) {
    for (Cell* c : parcels->listCellFalling) {
      if (!c || !c->cellInfo || !c->cellInfo->IsStone() || !c->gameObject->ActiveInHierarchy()) continue;
      auto it = std::find_if(shaking_.begin(), shaking_.end(), [c](const Shaking& s) { return s.cell == c; });
      if (it == shaking_.end()) {
        Shaking s;
        s.cell = c;
        // With no holder free, the stone wobbles without dust until its entry ends.
        if (!listGoDust.empty()) {
          s.dust = listGoDust.back();
          listGoDust.pop_back();
        }
        shaking_.push_back(s);
        // push_back may have moved the entries, so the iterator is taken anew.
        it = shaking_.end() - 1;
      }
      Shaking& s = *it;
      s.seen = true;
      // Listed but not yet advanced: the whole wait is still ahead.
      const float remaining = c->bStoneFalling ? c->fStoneFallingRemTime : ParcelMngr::fStoneFallingTimeTotal;
      // Adding steps up keeps the wobble continuous while the frequency changes; only the fraction
      // stays, so 1.1 becomes 0.1.
      s.phase += dt * Frequency(remaining);
      s.phase -= std::floor(s.phase);
      Place(s, s.phase < 0.5f ? kShift : -kShift);
      if (s.dust && !listSpriteDust.empty()) {
        s.dustTime += dt;
        const auto frame = static_cast<size_t>(s.dustTime / kDustFrameTime) % listSpriteDust.size();
        s.dust->localPosition = {static_cast<float>(c->iCellX), static_cast<float>(c->iCellY) - 0.5f, 0};
        if (auto* sr = s.dust->GetComponent<engine::SpriteRenderer>()) sr->sprite = listSpriteDust[frame];
        s.dust->SetActive(true);
      }
    }
  }
  // Stones that fell, were taken off the list or left the window stand still again.
  for (Shaking& s : shaking_)
    if (!s.seen) Release(s);
  std::erase_if(shaking_, [](const Shaking& s) { return !s.seen; });
}

}  // namespace underdig
