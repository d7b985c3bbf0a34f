/*
 * Drives the gallery scene through the headless host, by pointer moves and button clicks, and
 * reads the results from the scene's own components. One test follows a button's scale frame by
 * frame while the pointer is on it, then checks that it settles once the pointer leaves. The other
 * walks the pages and then the music tracks round to where they began. Both unload the scene at
 * the end, while their host still exists.
 */
#include "scenes/gallery_scene.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/engine/audio_source.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/headless/headless_host.h"
#include "scenes/gallery_view.h"
#include "scenes/hover_pulse.h"
#include "scenes/scenes.h"
#include "scenes/sounds.h"

namespace underdig {

TEST(GallerySceneTest, ItsButtonsPulseOnlyWhileHovered) {
  RegisterScenes();
  HeadlessHost host;
  host.LoadScene(GalleryScene::kName);
  host.Step();
  engine::SceneObject* next = host.Find("btnNext");
  ASSERT_NE(next, nullptr);
  auto* pulse = next->GetComponent<HoverPulse>();
  ASSERT_NE(pulse, nullptr);

  host.PointerMove(host.CenterOf("btnNext"));
  float biggest = 1;
  for (int i = 0; i < 60; ++i) {
    host.Step();
    biggest = std::max(biggest, next->localScale.x);
    // The ceiling holds in every frame, with 1e-4 for rounding; the check after the loop asks that
    // the pulse also came within the top tenth of its swing.
    ASSERT_LE(next->localScale.x, 1 + pulse->amplitude + 1e-4f);
  }
  EXPECT_TRUE(pulse->Hovered());
  EXPECT_GT(biggest, 1 + pulse->amplitude * 0.9f);
  EXPECT_EQ(host.Find("btnPrevious")->localScale.x, 1.0f);  // the others stay still

  host.PointerMove({5, 5});
  host.StepSeconds(1);
  EXPECT_FALSE(pulse->Hovered());
  EXPECT_NEAR(next->localScale.x, 1.0f, 1e-3f);
  engine::SceneManager::Unload();
}

}  // namespace underdig

namespace underdig {

TEST(GallerySceneTest, PagesShowEveryPictureOnceAndTheMusicButtonStepsTracks) {
  Sounds::Shared().WaitUntilMade();  // the music is listened to from its first frame
  RegisterScenes();
  HeadlessHost host;
  host.LoadScene(GalleryScene::kName);
  host.Step();
  auto* view = host.Find("Gallery")->GetComponent<GalleryView>();
  ASSERT_NE(view, nullptr);
  ASSERT_FALSE(view->pictures.empty());

  std::set<const engine::Sprite*> seen;
  for (int page = 0; page < view->PageCount(); ++page) {
    ASSERT_EQ(view->Page(), page);
    for (engine::SceneObject* slot : view->slots)
      if (slot->ActiveSelf()) {
        // insert gives false for a sprite already seen, so a picture shown twice fails here; one
        // left out shows in the size check below.
        EXPECT_TRUE(seen.insert(slot->GetComponent<engine::SpriteRenderer>()->sprite).second);
      }
    ASSERT_TRUE(host.ClickButton("btnNext"));
  }
  EXPECT_EQ(seen.size(), view->pictures.size());
  EXPECT_EQ(view->Page(), 0);  // wrapped round
  ASSERT_TRUE(host.ClickButton("btnPrevious"));
  EXPECT_EQ(view->Page(), view->PageCount() - 1);

  // Music plays from the start; the button walks the tracks, then silence, then the first again.
  ASSERT_FALSE(view->tracks.empty());
  EXPECT_TRUE(view->music->IsPlaying());
  EXPECT_GT(host.LastPeak(), 0.0f);
  // Starts at 1 because track 0 is already playing. With three tracks the clicks give 1, 2, then
  // -1 for silence, then 0 again.
  for (size_t t = 1; t < view->tracks.size(); ++t) {
    ASSERT_TRUE(host.ClickButton("btnMusic"));
    EXPECT_EQ(view->music->clip, view->tracks[t]);
  }
  ASSERT_TRUE(host.ClickButton("btnMusic"));
  EXPECT_EQ(view->Track(), -1);
  EXPECT_FALSE(view->music->IsPlaying());
  EXPECT_EQ(host.Text("btnMusicText"), "Music off");
  host.Step();
  EXPECT_EQ(host.LastPeak(), 0.0f);
  ASSERT_TRUE(host.ClickButton("btnMusic"));
  EXPECT_EQ(view->Track(), 0);
  engine::SceneManager::Unload();
}

}  // namespace underdig
