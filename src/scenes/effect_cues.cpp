#include "scenes/effect_cues.h"

#include <algorithm>
#include <cmath>

#include "game/game_mngr.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/engine/ui_button.h"
#include "robot/roby.h"
#include "scenes/effect_sounds.h"
#include "scenes/effect_voices.h"
#include "ui/input_mngr.h"
#include "world/cargo.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/parcel_mngr.h"
#include "world/us.h"

namespace underdig {

namespace {
using States = Roby::RobyStates;
using Id = EffectSounds::Id;

bool Digging(States s) {
  return s == States::DigLeft || s == States::DigRight || s == States::DigTop || s == States::DigBottom;
}
}  // namespace

float EffectCues::PanOf(float x, float robotX) { return std::clamp((x - robotX) / kPanCells, -1.0f, 1.0f); }

void EffectCues::Snapshot() {
  const Roby& r = *Roby::ins;
  const US& us = *US::ins;
  coins_ = us.iCoinCount;
  cargo_ = r.cargo ? r.cargo->iContentCount : 0;
  keys_ = us.iGoldKeyCount + us.iSilverKeyCount;
  stones_ = us.iTeleportStoneCount;
  state_ = static_cast<int>(r.robyState);
  rescue_ = r.bRescueAfterUpdate;
  tube_ = r.moveTypeTube != InputMngr::MoveTypes::None;
  const engine::Vec3 p = r.gameObject->WorldPosition();
  x_ = p.x, y_ = p.y;
  presses_ = engine::UiButton::presses;
  loose_.clear();
  if (ParcelMngr::ins)
    for (Cell* c : ParcelMngr::ins->listCellFalling)
      if (c) loose_.push_back({c, c->iCellX, c->iCellY, c->bStoneFalling ? c->fStoneFallingRemTime : 2.5f});
}

void EffectCues::Update() {
  if (!voices || !Roby::ins || !US::ins) return;
  if (!started_) {
    Snapshot();
    started_ = true;
    return;
  }
  const Roby& r = *Roby::ins;
  const US& us = *US::ins;
  const float dt = engine::Time::deltaTime;
  const EffectSounds& fx = EffectSounds::Shared();
  auto play = [&](Id id, float pan = 0) { voices->Play(fx.Get(id), pan); };
  const engine::Vec3 p = r.gameObject->WorldPosition();
  const States state = r.robyState;

  if (engine::UiButton::presses != presses_) play(Id::Click);

  // Bites while the drill wears a cell down, by what the cell is made of.
  if (Digging(state) && r.cellTarget && r.cellTarget->cellInfo &&
      !(GameMngr::ins && GameMngr::ins->bPaused)) {
    biteIn_ -= dt;
    if (biteIn_ <= 0) {
      biteIn_ += kBiteTime;
      const CellInfo& ci = *r.cellTarget->cellInfo;
      // The drill head is at the robot's side: a little to that side.
      const float side = static_cast<float>(r.cellTarget->iCellX) - p.x;
      play(ci.IsMineral() ? Id::DrillMineral : Id::DrillSoil, side < -0.25f  ? -0.3f
                                                              : side > 0.25f ? 0.3f
                                                                             : 0.0f);
    }
  } else {
    biteIn_ = 0;
  }
  // Pushing against stone, which the drill cannot bite: a clank now and then.
  clankIn_ = std::max(0.0f, clankIn_ - dt);
  // A ride ends asking on in its direction; that is the tube's push, not the player's.
  sinceRide_ = r.moveTypeTube != InputMngr::MoveTypes::None ? 0.0f : sinceRide_ + dt;
  if (state == States::Ready && InputMngr::ins && ParcelMngr::ins && clankIn_ <= 0 && sinceRide_ > 0.3f) {
    int dx = 0, dy = 0;
    switch (InputMngr::ins->moveType) {
      case InputMngr::MoveTypes::Left:
        dx = -1;
        break;
      case InputMngr::MoveTypes::Right:
        dx = 1;
        break;
      case InputMngr::MoveTypes::Up:
        dy = 1;
        break;
      case InputMngr::MoveTypes::Bottom:
        dy = -1;
        break;
      default:
        break;
    }
    const Cell* next = dx || dy ? ParcelMngr::ins->GetCell(r.iCurX + dx, r.iCurY + dy) : nullptr;
    if (next && next->cellInfo && next->cellInfo->IsStone()) {
      play(Id::DrillStone, 0.3f * static_cast<float>(dx));
      clankIn_ = kClankTime;
    }
  }

  const int cargo = r.cargo ? r.cargo->iContentCount : 0;
  const int keys = us.iGoldKeyCount + us.iSilverKeyCount;
  if (cargo > cargo_) play(Id::Collect);
  const bool chest = keys < keys_;  // a key was spent on a chest
  if (chest) play(Id::Chest);
  if (keys > keys_ || us.iTeleportStoneCount > stones_) play(Id::Key);
  if (us.iCoinCount > coins_ && !chest)
    play(state == States::MenuCargo || state == States::MenuStore ? Id::Sale : Id::Coins);

  // The bomb: its fuse as the animation starts, the blast as it ends.
  const bool bomb = state == States::BombExplodeAnim,
             wasBomb = state_ == static_cast<int>(States::BombExplodeAnim);
  if (bomb && !wasBomb) play(Id::Fuse);
  if (!bomb && wasBomb) play(Id::Blast);

  // Stones that dropped since the last frame: on the robot a crush, elsewhere a thud.
  const bool crushed = r.bRescueAfterUpdate && !rescue_ && us.fFuelRem > 0;
  if (crushed) play(Id::Crush);
  if (ParcelMngr::ins && !crushed) {
    const std::vector<Cell*>& now = ParcelMngr::ins->listCellFalling;
    for (const Loose& l : loose_) {
      const bool listed = std::find(now.begin(), now.end(), l.cell) != now.end();
      const bool fell = l.remaining <= dt + 1e-4f && l.cell->cellInfo && !l.cell->cellInfo->IsStone();
      if (!listed && fell) {
        play(Id::StoneLand, PanOf(static_cast<float>(l.x), p.x));
        break;  // stones of one column land together: one thud
      }
    }
  }

  const bool tube = r.moveTypeTube != InputMngr::MoveTypes::None;
  if (tube && !tube_) play(Id::Tube);
  // A jump of more than two cells in a frame that no ride explains: a teleport (or a rescue).
  if (!tube && std::hypot(p.x - x_, p.y - y_) > 2.0f) play(Id::Teleport);

  Snapshot();
}

}  // namespace underdig
