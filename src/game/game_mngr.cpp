#include "game/game_mngr.h"

#include <cassert>
#include <utility>

#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/log.h"
#include "platform/save_transaction.h"
#include "platform/services.h"
#include "robot/roby.h"
#include "ui/menu_mngr.h"
#include "view/cam.h"
#include "view/sky_mngr.h"
#include "world/parcel_mngr.h"
#include "world/us.h"

namespace underdig {

GameMngr* GameMngr::ins = nullptr;
bool GameMngr::bStartInOneFrame = false;

GameMngr::GameMngr() {
  assert(!ins);
  ins = this;
  PauseLink::ins = this;
}

GameMngr::~GameMngr() {
  if (ins == this) ins = nullptr;
  if (PauseLink::ins == this) PauseLink::ins = nullptr;
}

void GameMngr::Start() {
  if (gameState == GameStates::None) RunStartOrder();
}

void GameMngr::RunStartOrder() {
  // A save cut short by a crash is finished or dropped before anything reads
  // the world or the profile.
  SaveTransaction::Recover(Services::Files(), Services::Settings());
  bPaused = false;
  if (US::ins) US::ins->LoadGame();
  ParcelMngr* parcels = ParcelMngr::ins;
  if (!parcels) {
    FinishStartOrder();
    return;
  }
  parcels->BeginStartGame(true);
  if (!parcels->IsPreparing() || bStartInOneFrame) {
    while (!parcels->StepStartGame()) {
    }
    FinishStartOrder();
    return;
  }
  // A new game's world takes too long for one frame: it is made a window a
  // frame while the scene is held (nothing plays and the last picture stays),
  // and play starts in the frame that saves the profile.
  gameObject->GetScene().Hold([this, parcels, startFrame = true]() mutable {
    // The frame the scene starts in has every behaviour's start to run.
    if (std::exchange(startFrame, false)) return false;
    if (!parcels->StepStartGame()) return false;
    FinishStartOrder();
    return true;
  });
}

void GameMngr::FinishStartOrder() {
  if (Roby::ins) Roby::ins->StartGame();
  if (Cam::ins) Cam::ins->SetStartPos(true);
  if (SkyMngr::ins) SkyMngr::ins->StartGame();
  if (MenuMngr::ins) MenuMngr::ins->StartGame();
  if (ParcelMngr::ins) ParcelMngr::ins->CreateSampleTube();
  gameState = GameStates::Game;
}

}  // namespace underdig
