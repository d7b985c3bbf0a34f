#include "scenes/gallery_scene.h"

#include <gtest/gtest.h>

#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/headless/headless_host.h"
#include "scenes/gallery_view.h"
#include "scenes/hover_pulse.h"
#include "scenes/scenes.h"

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
