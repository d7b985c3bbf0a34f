#pragma once
#include <string>

#include "platform/engine/behaviour.h"

namespace underdig {

// Keeps one banner at the top of the screen, shown only while the robot is
// in a menu-like state. Lives for the whole run; later copies remove themselves.
class FlaglyMngr : public engine::Behaviour {
 public:
  static FlaglyMngr* ins;

  ~FlaglyMngr() override;

  std::string sUnitId;  ///< the banner's ad unit; the build setting unless the scene gives another

  FlaglyMngr();
  void Awake() override;
  void Start() override;

  // The game is in a state that may show the banner.
  void StartShowingAds();
  // It is not.
  void HideAds();

  bool IsBannerShown() const { return bUserAvailable && bFlaglyBannerLoaded; }

 private:
  void InitFlaglyBanner();
  void onFlaglyBannerLoaded();
  void ShowAds();

  bool bUserAvailable = false;
  bool bFlaglyBannerLoaded = false;
  bool duplicate_ = false;
};

}  // namespace underdig
