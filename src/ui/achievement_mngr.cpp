/*
 * Queues the achievements that the world reports as earned and shows them one at a time on a toast
 * panel. Each frame collects first, then starts the next toast if none is up, then counts the
 * shown one down. A pause holds back both the start and the countdown, but not the collecting.
 */
#include "ui/achievement_mngr.h"

#include <cassert>

#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/engine/ui_image.h"
#include "platform/engine/ui_text.h"
#include "world/achievements.h"
#include "world/pause_link.h"
#include "world/us.h"

namespace underdig {

AchievementMngr* AchievementMngr::ins = nullptr;

AchievementMngr::AchievementMngr() {
  assert(!ins);
  ins = this;
}

AchievementMngr::~AchievementMngr() {
  if (ins == this) ins = nullptr;
}

void AchievementMngr::Start() {
  if (goToast) goToast->SetActive(false);
}

void AchievementMngr::Update() {
  if (!US::ins) return;
  for (int i : Achievements::Update(*US::ins)) waiting_.push_back(i);
  // Every dialog and menu pauses the game: the toast keeps out of their way.
  const bool held = PauseLink::Paused();
  if (iToastShown < 0 && !waiting_.empty() && !held) {
    iToastShown = waiting_.front();
    waiting_.pop_front();
    fToastTimeRem = kToastTime;
    if (txToast) txToast->text = std::string(kToastTitle) + " " + Achievements::List()[iToastShown].name;
    if (imgToastBadge && iToastShown < static_cast<int>(listSpriteBadge.size()))
      imgToastBadge->sprite = listSpriteBadge[static_cast<size_t>(iToastShown)];
  }
  if (goToast) goToast->SetActive(iToastShown >= 0 && !held);
  if (iToastShown < 0 || held) return;
  // Reached only while the toast is visible: one hidden by a pause after 1 second still has 2 of
  // its 3 to run.
  fToastTimeRem -= engine::Time::deltaTime;
  if (fToastTimeRem <= 0) {
    iToastShown = -1;
    if (goToast) goToast->SetActive(false);
  }
}

}  // namespace underdig
