#include "game/game_mngr.h"

#include <cassert>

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
  gameState = GameStates::Game;
}

void GameMngr::RunStartOrder() {
  // A save cut short by a crash is finished or dropped before anything reads
  // the world or the profile.
  SaveTransaction::Recover(Services::Files(), Services::Settings());
  bPaused = false;
  if (US::ins) US::ins->LoadGame();
  if (ParcelMngr::ins) ParcelMngr::ins->StartGame(true);
  if (Roby::ins) Roby::ins->StartGame();
  if (Cam::ins) Cam::ins->SetStartPos(true);
  if (SkyMngr::ins) SkyMngr::ins->StartGame();
  if (MenuMngr::ins) MenuMngr::ins->StartGame();
  if (ParcelMngr::ins) ParcelMngr::ins->CreateSampleTube();
}

}  // namespace underdig
