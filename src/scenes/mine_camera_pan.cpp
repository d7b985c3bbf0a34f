#include "scenes/mine_camera_pan.h"

#include <algorithm>

#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/input.h"

namespace underdig {

void MineCameraPan::Update() {
  const float step = speed * engine::Time::deltaTime;
  engine::Vec3 p = gameObject->localPosition;
  p.x += Input::GetAxisRaw("Horizontal") * step;
  p.y = std::min(p.y + Input::GetAxisRaw("Vertical") * step, maxY);
  gameObject->localPosition = p;
}

}  // namespace underdig
