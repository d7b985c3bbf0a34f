#pragma once
#include <functional>
#include <string>

#include "platform/ads.h"

namespace underdig {

// The desktop's advertising: honest stand-ins that keep the services'
// contract without a network. The banner is a labelled strip across the top
// that loads a moment after it is made (never without a unit identifier);
// the video is a labelled panel over the whole window with a countdown and a
// skip button: Finished when the countdown ends, Skipped when closed before,
// Failed when forced so. Results come once, in a later frame, and never
// after the scene that asked has gone.
class OfflineAds : public AdsService {
 public:
  // What the next videos do; tests and the command line force an outcome.
  enum class Outcome { Play, Finish, Skip, Fail, NotReady };

  Outcome outcome = Outcome::Play;
  float bannerLoadSeconds = 1.0f;
  float videoSeconds = 5.0f;

  void CreateBanner(const std::string& unitId, std::function<void()> onLoaded) override;
  void ShowBanner() override;
  void HideBanner() override;
  void InitVideo(const std::string& gameId) override;
  bool IsVideoReady() override;
  void ShowVideo(std::function<void(VideoResult)> done) override;

  bool BannerShown() const { return bannerShown_; }

 private:
  void SetBannerShown(bool shown);

  bool bannerShown_ = false;
};

}  // namespace underdig
