#pragma once
#include <functional>
#include <string>

namespace underdig {

// What the game asks of the advertising services: one banner across the top
// of the screen and rewarded videos. A host without them leaves
// Services::ads null, and the game then shows no banner and counts every
// video as failed.
class AdsService {
 public:
  enum class VideoResult { Failed, Skipped, Finished };

  virtual ~AdsService() = default;

  // The banner: made once with its unit identifier; onLoaded runs on the game
  // thread when it has loaded. Hidden until shown.
  virtual void CreateBanner(const std::string& unitId, std::function<void()> onLoaded) = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;

  virtual void InitVideo(const std::string& gameId) = 0;
  virtual bool IsVideoReady() = 0;
  // Plays one video. done runs once, in a later frame, on the game thread;
  // never after the scene that asked for it has gone.
  virtual void ShowVideo(std::function<void(VideoResult)> done) = 0;
};

}  // namespace underdig
