#include "view/sky_mngr.h"

#include <cassert>
#include <cmath>

#include "platform/engine/scene_object.h"
#include "world/robot_link.h"

namespace underdig {

SkyMngr* SkyMngr::ins = nullptr;

namespace {
float RobotX() { return RobotLink::ins ? RobotLink::ins->Body()->WorldPosition().x : 0.0f; }
}  // namespace

SkyMngr::SkyMngr() {
  assert(!ins);
  ins = this;
}

SkyMngr::~SkyMngr() {
  if (ins == this) ins = nullptr;
}

void SkyMngr::StartGame() { UpdateSky(); }

void SkyMngr::Update() {
  if (goSky && std::fabs(goSky->localPosition.x - RobotX()) > fSkyWidth) UpdateSky();
}

void SkyMngr::UpdateSky() {
  if (!goSky) return;
  // Truncation towards zero on both, and a remainder with the sign of xi:
  // the middle picture snaps to whole sky widths.
  const int xi = static_cast<int>(RobotX());
  const int wi = static_cast<int>(fSkyWidth);
  // A picture narrower than one unit cannot be snapped to: leave the sky where it is.
  if (wi < 1) return;
  const float sx = static_cast<float>(xi - xi % wi);
  const engine::Vec3 p = goSky->localPosition;
  goSky->localPosition = {sx, p.y, p.z};
  if (goSkyRight) goSkyRight->localPosition = {sx + fSkyWidth, p.y, p.z};
  if (goSkyLeft) goSkyLeft->localPosition = {sx + fSkyWidth - 2 * fSkyWidth, p.y, p.z};
}

}  // namespace underdig
