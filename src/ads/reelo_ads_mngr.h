#pragma once
#include "platform/engine/behaviour.h"

namespace underdig {

// Plays rewarded videos on request and hands their outcome to the robot: a
// finished one doubles a sale or pays the bank, and starts a 90 s wait
// before the bank offers the next.
class ReeloAdsMngr : public engine::Behaviour {
 public:
  static ReeloAdsMngr* ins;
  static constexpr float kWaitAfterVideo = 90;  ///< seconds

  ReeloAdsMngr();
  ~ReeloAdsMngr() override;

  float fTimeToNextAds = 0;  ///< seconds until the bank may offer the next video

  void Start() override;
  void Update() override;
  void ShowAds();

 private:
  void InitReeloAds();
  void VideoFailed();
  void VideoFinished();
};

}  // namespace underdig
