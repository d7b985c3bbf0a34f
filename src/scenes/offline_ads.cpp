/*
 * Stands in for an ad service with objects built in the current scene and found again by name.
 * Creating the banner makes a hidden strip and a separate timer that calls onLoaded; showing and
 * hiding only switch the strip. A video is a panel whose behaviour ends by countdown, skip button
 * or forced outcome, and all three pass through one Finish that hands over the result.
 */
#include "scenes/offline_ads.h"

#include <cmath>
#include <utility>

#include "platform/engine/behaviour.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/engine/ui.h"
#include "scenes/ui_kit.h"

namespace underdig {

namespace {

constexpr const char* kBannerName = "adBanner";
constexpr const char* kVideoName = "adVideo";

// Tells the banner's owner once, after a short wait, that it has loaded.
class BannerLoad : public engine::Behaviour {
 public:
  float remaining = 1;
  std::function<void()> onLoaded;
  void Update() override {
    if (!onLoaded) return;
    remaining -= engine::Time::deltaTime;
    if (remaining > 0) return;
    // Moved out and cleared before the call, so the timer is already spent when the callback runs
    // and later frames leave at the first check.
    auto call = std::move(onLoaded);
    onLoaded = nullptr;
    call();
  }
};

// Counts the stand-in video down and hands over its one result.
class VideoRun : public engine::Behaviour {
 public:
  float remaining = 5;
  AdsService::VideoResult forced = AdsService::VideoResult::Finished;
  bool playing = true;  ///< false: the forced result comes in the next frame
  std::function<void(AdsService::VideoResult)> done;
  engine::UiText* countdown = nullptr;

  // The callback is taken out first, so a skip and the end of the countdown cannot both report.
  // After Destroy only locals are used, so the call does not depend on this object any more.
  void Finish(AdsService::VideoResult result) {
    if (!done) return;
    auto call = std::move(done);
    done = nullptr;
    gameObject->GetScene().Destroy(gameObject);
    call(result);
  }
  void Update() override {
    if (!playing) {
      Finish(forced);
      return;
    }
    remaining -= engine::Time::deltaTime;
    // Rounded up, so 4.2 seconds left still reads 5 and 0.3 reads 1; the clamp keeps an overshoot
    // in the last frame from going below 0.
    if (countdown)
      countdown->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(std::max(0.0f, remaining))));
    if (remaining <= 0) Finish(AdsService::VideoResult::Finished);
  }
};

}  // namespace

void OfflineAds::CreateBanner(const std::string& unitId, std::function<void()> onLoaded) {
  engine::Scene* scene = engine::SceneManager::Current();
  // While a banner exists a second call changes nothing, and its onLoaded is dropped without being
  // called.
  if (!scene || engine::SceneManager::Find(kBannerName)) return;
  // Kept across scenes, like the banner manager that asked for it.
  engine::SceneObject* banner = ui_kit::Rect(*scene, kBannerName, nullptr, {640, 700}, {780, 40}, {0.5f, 1});
  auto* img = banner->AddComponent<engine::UiImage>();
  img->color = {0.12f, 0.1f, 0.18f, 0.92f};
  img->raycastTarget = false;
  ui_kit::Label(*scene, "adBannerText", banner, {0, 0}, {760, 36}, 16)->text = "Advertisement";
  banner->SetActive(false);
  engine::SceneManager::DontDestroyOnLoad(banner);
  if (unitId.empty()) return;  // nothing to load without a unit
  engine::SceneObject* loader = scene->CreateObject("adBannerLoad");
  engine::SceneManager::DontDestroyOnLoad(loader);
  auto* load = loader->AddComponent<BannerLoad>();
  load->remaining = bannerLoadSeconds;
  load->onLoaded = std::move(onLoaded);
}

void OfflineAds::SetBannerShown(bool shown) {
  // Kept even when there is no banner, so BannerShown tells what was last asked for.
  bannerShown_ = shown;
  if (engine::SceneObject* banner = engine::SceneManager::Find(kBannerName)) banner->SetActive(shown);
}

void OfflineAds::ShowBanner() { SetBannerShown(true); }

void OfflineAds::HideBanner() { SetBannerShown(false); }

void OfflineAds::InitVideo(const std::string&) {}

bool OfflineAds::IsVideoReady() {
  return outcome != Outcome::NotReady && !engine::SceneManager::Find(kVideoName);
}

void OfflineAds::ShowVideo(std::function<void(VideoResult)> done) {
  engine::Scene* scene = engine::SceneManager::Current();
  // A request during a running video is dropped without calling done; IsVideoReady answers false
  // for that time.
  if (!scene || engine::SceneManager::Find(kVideoName)) return;
  // Over everything and taking every click, so the game waits for it.
  engine::SceneObject* panel = ui_kit::Rect(*scene, kVideoName, nullptr, {640, 360}, {1280, 720});
  panel->GetComponent<engine::UiRect>()->stretch = true;
  // Opaque: the dialog that asked for the video must not show through.
  panel->AddComponent<engine::UiImage>()->color = {0.04f, 0.04f, 0.07f, 1};
  auto* run = panel->AddComponent<VideoRun>();
  run->done = std::move(done);
  run->remaining = videoSeconds;
  // Only Play counts down. Skip, for example, gives playing false and forced Skipped, which an
  // Update delivers after ShowVideo has returned.
  run->playing = outcome == Outcome::Play;
  run->forced = outcome == Outcome::Skip   ? VideoResult::Skipped
                : outcome == Outcome::Fail ? VideoResult::Failed
                                           : VideoResult::Finished;
  ui_kit::Label(*scene, "adVideoTitle", panel, {640, 420}, {760, 64}, 32)->text = "Sponsored video";
  run->countdown = ui_kit::Label(*scene, "adVideoCountdown", panel, {640, 340}, {760, 48}, 32);
  run->countdown->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(videoSeconds)));
  ui_kit::Focus(panel, ui_kit::Button(*scene, "btnAdSkip", panel, {640, 220}, {240, 64}, "Skip",
                                      [run] { run->Finish(VideoResult::Skipped); }));
}

}  // namespace underdig
