#include "scenes/hover_pulse.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/engine/ui_rect.h"
#include "platform/input.h"

namespace underdig {

void HoverPulse::Update() {
  auto* rect = gameObject->GetComponent<engine::UiRect>();
  if (!rect) return;
  const engine::Vec2 p = Input::touchCount() > 0 ? Input::GetTouch(0).position : Input::mousePosition();
  // The rectangle at rest, so the swing itself cannot move the edge under the pointer.
  const float s = std::fabs(gameObject->localScale.x) > 0 ? std::fabs(gameObject->localScale.x) : 1.0f;
  engine::Rect r = rect->ScreenRectYUp();
  const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  r = {cx - r.w / (2 * s), cy - r.h / (2 * s), r.w / s, r.h / s};
  hovered_ = r.Contains(p.x, p.y);

  float scale = 1.0f;
  if (hovered_) {
    phase_ += engine::Time::deltaTime * frequency * 6.2831853f;
    phase_ = std::fmod(phase_, 6.2831853f);
    scale = 1.0f + amplitude * 0.5f * (1.0f - std::cos(phase_));  // starts at 1: no jump on entering
  } else {
    phase_ = 0;
    const float k = std::min(1.0f, settleRate * engine::Time::deltaTime);
    scale = s + (1.0f - s) * k;
  }
  gameObject->localScale = {scale, scale};
}

}  // namespace underdig
