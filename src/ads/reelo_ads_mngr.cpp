/*
 * Plays one rewarded video per ShowAds call and passes its outcome to RobotLink. Start sets up the
 * video service, a finished video sets fTimeToNextAds, and Update counts it down. ShowAds does not
 * look at that wait itself, so a caller that must keep to it has to read the field first.
 */
#include "ads/reelo_ads_mngr.h"

#include <algorithm>
#include <cassert>

#include "config.h"
#include "platform/ads.h"
#include "platform/engine/time.h"
#include "platform/input.h"
#include "platform/services.h"
#include "world/robot_link.h"

namespace underdig {

ReeloAdsMngr* ReeloAdsMngr::ins = nullptr;

ReeloAdsMngr::ReeloAdsMngr() {
  assert(!ins);
  ins = this;
}

ReeloAdsMngr::~ReeloAdsMngr() {
  if (ins == this) ins = nullptr;
}

void ReeloAdsMngr::Start() {
  fTimeToNextAds = 0;
  InitReeloAds();
}

void ReeloAdsMngr::InitReeloAds() {
  if (!Services::ads) return;
  Services::ads->InitVideo(Input::platform() == RuntimePlatform::IPhone ? UNDERDIG_VIDEO_GAME_ID_IOS
                                                                        : UNDERDIG_VIDEO_GAME_ID_ANDROID);
}

void ReeloAdsMngr::Update() {
  // Clamped at 0: with 0.01 s left, a 0.02 s frame gives 0, not -0.01.
  if (fTimeToNextAds > 0) fTimeToNextAds = std::max(0.0f, fTimeToNextAds - engine::Time::deltaTime);
}

void ReeloAdsMngr::ShowAds() {
  // With no service or no ready video the robot hears of the failure before ShowAds returns.
  if (!Services::ads || !Services::ads->IsVideoReady()) {
    VideoFailed();
    return;
  }
  // The service never calls back after this scene has gone, so `this` is alive then.
  Services::ads->ShowVideo([this](AdsService::VideoResult result) {
    switch (result) {
      case AdsService::VideoResult::Failed:
        VideoFailed();
        InitReeloAds();
        break;
      case AdsService::VideoResult::Finished:
        VideoFinished();
        break;
      // A skipped video tells the robot nothing and leaves the wait as it was.
      case AdsService::VideoResult::Skipped:
        break;
    }
  });
}

void ReeloAdsMngr::VideoFailed() {
  if (RobotLink::ins) RobotLink::ins->VideoFailed();
}

void ReeloAdsMngr::VideoFinished() {
  if (RobotLink::ins) RobotLink::ins->VideoFinished();
  fTimeToNextAds = kWaitAfterVideo;
}

}  // namespace underdig
