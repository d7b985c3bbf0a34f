/*
 * Asks the ad service for one banner at the start and shows it once two conditions hold: the game
 * has allowed it and the banner has loaded. These may come in either order, and the second makes
 * the banner appear. HideAds withdraws only the permission, so a later StartShowingAds needs no
 * new load.
 */
#include "ads/flagly_mngr.h"

#include "config.h"
#include "platform/ads.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/services.h"

namespace underdig {

FlaglyMngr* FlaglyMngr::ins = nullptr;

FlaglyMngr::FlaglyMngr() : sUnitId(UNDERDIG_BANNER_UNIT_ID) {}

FlaglyMngr::~FlaglyMngr() {
  if (ins == this) ins = nullptr;
}

void FlaglyMngr::Awake() {
  if (ins && ins != this) {
    // Start tests this flag, so a copy on its way out never requests a second banner.
    duplicate_ = true;
    gameObject->GetScene().Destroy(gameObject);
    return;
  }
  ins = this;
  engine::SceneManager::DontDestroyOnLoad(gameObject);
}

void FlaglyMngr::Start() {
  if (!duplicate_) InitFlaglyBanner();
}

void FlaglyMngr::InitFlaglyBanner() {
  if (Services::ads) Services::ads->CreateBanner(sUnitId, [this] { onFlaglyBannerLoaded(); });
}

void FlaglyMngr::onFlaglyBannerLoaded() {
  // HideAds clears bUserAvailable; without this copy a StartShowingAds made before the load would
  // be lost.
  const bool wanted = bUserAvailable;
  bFlaglyBannerLoaded = true;
  HideAds();
  bUserAvailable = wanted;
  ShowAds();
}

void FlaglyMngr::HideAds() {
  bUserAvailable = false;
  if (bFlaglyBannerLoaded && Services::ads) Services::ads->HideBanner();
}

void FlaglyMngr::ShowAds() {
  if (bUserAvailable && bFlaglyBannerLoaded && Services::ads) Services::ads->ShowBanner();
}

void FlaglyMngr::StartShowingAds() {
  bUserAvailable = true;
  ShowAds();
}

}  // namespace underdig
