/*
 * Sets a sky width and a pulse time to zero, runs frames, and checks that positions and scales
 * keep usable values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/ui_button.h"
#include "platform/engine/ui_rect.h"
#include "play_fixture.h"
#include "ui/btn_scale.h"
#include "view/sky_mngr.h"

namespace underdig {
namespace {

using DivisorGuardTest = PlayTest;

// Tuning values that divide: set to nothing, they must not stop the game.
TEST_F(DivisorGuardTest, ASkyOfNoWidthStaysWhereItIs) {
  SkyMngr& sky = *SkyMngr::ins;
  // Read before the robot moves to 37, so the sky must end at its starting x despite that move.
  const float x = sky.goSky->localPosition.x;
  sky.SetSkyWidth(0.5f);
  roby().gameObject->localPosition.x = 37;
  host.Step();
  sky.SetSkyWidth(0);
  host.Step();
  EXPECT_EQ(sky.goSky->localPosition.x, x);
}

TEST_F(DivisorGuardTest, APulseOfNoTimeLeavesTheButtonAtRest) {
  engine::SceneObject* o = engine::SceneManager::Current()->CreateObject("btnPulse");
  o->AddComponent<engine::UiRect>()->size = {100, 40};
  o->AddComponent<engine::UiButton>();
  auto* pulse = o->AddComponent<BtnScale>();
  pulse->fAnimTime = 0;
  host.StepSeconds(0.5f);
  EXPECT_EQ(o->localScale.x, 1.0f);
  // A float divided by zero gives infinity or NaN without stopping, so the stored scale is checked
  // as well as the drawn one.
  EXPECT_TRUE(std::isfinite(pulse->fScaleCur));
}

}  // namespace
}  // namespace underdig
