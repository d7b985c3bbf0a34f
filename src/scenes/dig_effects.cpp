/*
 * Drives two effects from the robot's state: dust while it drills and a flash when its cargo
 * grows. Both are worked out by comparing state on each Update, so the robot needs no calls into
 * this class.
 */
#include "scenes/dig_effects.h"

#include <algorithm>

#include "platform/engine/scene_object.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/engine/time.h"
#include "robot/roby.h"
#include "world/cargo.h"
#include "world/cell.h"

namespace underdig {

namespace {
bool Digging(Roby::RobyStates s) {
  using S = Roby::RobyStates;
  return s == S::DigLeft || s == S::DigRight || s == S::DigTop || s == S::DigBottom;
}
}  // namespace

void DigEffects::Update() {
  const Roby* r = Roby::ins;
  if (!r) return;
  const float dt = engine::Time::deltaTime;
  const engine::Vec3 p = r->gameObject->WorldPosition();

  const bool digging = Digging(r->robyState) && r->cellTarget;
  if (goDust) {
    if (digging && !listSpriteDust.empty()) {
      // At the face: the edge of the cell being drilled that the robot touches.
      const float tx = static_cast<float>(r->cellTarget->iCellX),
                  ty = static_cast<float>(r->cellTarget->iCellY);
      // Halfway between robot and cell centre: with p.x at 4 and the cell at 5, the dust sits at
      // 4.5, raised by a quarter unit.
      goDust->localPosition = {tx + (p.x - tx) * 0.5f, ty + (p.y - ty) * 0.5f + 0.25f, 0};
      dustTime_ += dt;
      const auto frame = static_cast<size_t>(dustTime_ / kDustFrameTime) % listSpriteDust.size();
      if (auto* sr = goDust->GetComponent<engine::SpriteRenderer>()) sr->sprite = listSpriteDust[frame];
      if (!goDust->ActiveSelf()) goDust->SetActive(true);
    } else if (goDust->ActiveSelf()) {
      goDust->SetActive(false);
      // The next dig starts again from the first picture.
      dustTime_ = 0;
    }
  }

  const int cargo = r->cargo ? r->cargo->iContentCount : 0;
  // started_ keeps cargo already aboard at the first Update from flashing. Another gain during a
  // flash restarts it.
  if (started_ && cargo > cargo_) flashRem_ = kFlashTime;
  cargo_ = cargo;
  started_ = true;
  if (goFlash) {
    if (flashRem_ > 0) {
      flashRem_ = std::max(0.0f, flashRem_ - dt);
      const float done = 1.0f - flashRem_ / kFlashTime;
      // Grows and fades over the robot.
      goFlash->localPosition = {p.x, p.y + 0.1f, 0};
      // Scale goes from 0.6 to 1.4; halfway it is 1.0 with alpha still 0.75.
      const float s = 0.6f + 0.8f * done;
      goFlash->localScale = {s, s};
      if (auto* sr = goFlash->GetComponent<engine::SpriteRenderer>()) sr->color.a = 1.0f - done * done;
      goFlash->SetActive(flashRem_ > 0);
    } else if (goFlash->ActiveSelf()) {
      goFlash->SetActive(false);
    }
  }
}

}  // namespace underdig
