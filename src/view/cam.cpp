/*
 * Eases the camera's position and orthographic size towards goals worked out afresh in each
 * Update, with RobotLink's InMap() choosing between play and map rules. In play, GetTargetPos
 * takes the goal from the robot's body and adds the shake during a stone fall. In the map,
 * MapTarget supplies it, and the camera stands still while no target is asked for. SetStartPos
 * skips the easing.
 */
#include "view/cam.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/camera.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/random.h"
#include "platform/services.h"
#include "view/map_target.h"
#include "world/options_mngr.h"
#include "world/parcel_mngr.h"
#include "world/robot_link.h"

namespace underdig {

Cam* Cam::ins = nullptr;

namespace {
// Clamping t keeps a long frame from overshooting: at 4 * dt, a frame of 0.3 s gives 1.2, cut to
// 1, which lands on b.
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
engine::Vec3 Lerp(engine::Vec3 a, engine::Vec3 b, float t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}
bool InMap() { return RobotLink::ins && RobotLink::ins->InMap(); }
}  // namespace

Cam::Cam() {
  assert(!ins);
  ins = this;
}

Cam::~Cam() {
  // Leaves ins alone if another camera has since taken it over.
  if (ins == this) ins = nullptr;
}

void Cam::Awake() { camera_ = gameObject->GetComponent<engine::Camera>(); }

float Cam::ZoomTarget() const { return InMap() ? kZoomMap : kZoomPlay; }

// Not a plain getter: in play during a stone fall, each call runs the shake timer down by a frame
// and may draw random numbers, so a second call in one frame speeds up the shake.
engine::Vec3 Cam::GetTargetPos() {
  engine::Vec3 own = gameObject->localPosition;
  if (InMap()) {
    own.y = std::min(own.y, 5.0f);
    return own;
  }
  engine::Vec3 target = own;
  if (RobotLink::ins) {
    const engine::Vec3 robot = RobotLink::ins->Body()->WorldPosition();
    // z stays the camera's own, so following never changes its depth; a robot at (10, -3) gives
    // (11, -3).
    target = {robot.x + 1.0f, robot.y, own.z};
  }
  if (ParcelMngr::ins && ParcelMngr::ins->bStoneFalling) {
    fFallingShakeRem -= engine::Time::deltaTime;
    if (fFallingShakeRem < 0) {
      Random& r = Services::Draws();
      fFallingShakeRem = r.Range(0.02f, 0.06f);
      const float sx = r.Range(0, 2) == 0 ? 1.0f : -1.0f;
      const float mx = r.Range(0.05f, 0.2f);
      const float sy = r.Range(0, 2) == 0 ? 1.0f : -1.0f;
      const float my = r.Range(0.05f, 0.2f);
      vShakeDelta = {sx * mx, sy * my, vShakeDelta.z};
    }
    // Drawn either way, so a run plays the same with the shake turned off.
    if (OptionsMngr::ScreenShake()) {
      target.x += vShakeDelta.x;
      target.y += vShakeDelta.y;
    }
  }
  return target;
}

void Cam::KeepViewInReach() {
  // Beyond the live parcels there is nothing to draw but unknown ground.
  if (camera_ && ParcelMngr::ins) camera_->maxHalfExtent = ParcelMngr::ins->GetViewReach();
}

void Cam::Update() {
  KeepViewInReach();
  const float dt = engine::Time::deltaTime;
  if (camera_) camera_->orthographicSize = Lerp(camera_->orthographicSize, ZoomTarget(), 5 * dt);
  if (InMap()) {
    if (!MapTarget::ins || !MapTarget::ins->bCamUseMapTarget) return;
    gameObject->localPosition = Lerp(gameObject->localPosition, MapTarget::ins->vMapTarget, 10 * dt);
    return;
  }
  gameObject->localPosition = Lerp(gameObject->localPosition, GetTargetPos(), 4 * dt);
}

void Cam::SetStartPos(bool bSetOrthographicSize) {
  KeepViewInReach();
  if (bSetOrthographicSize && camera_) camera_->orthographicSize = ZoomTarget();
  gameObject->localPosition = GetTargetPos();
}

}  // namespace underdig
