#include "scenes/mine_camera_pan.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/input.h"
#include "world/parcel_mngr.h"

namespace underdig {

void MineCameraPan::Update() {
  const float step = speed * engine::Time::deltaTime;
  engine::Vec3 p = gameObject->localPosition;
  p.x += Input::GetAxisRaw("Horizontal") * step;
  p.y = std::min(p.y + Input::GetAxisRaw("Vertical") * step, maxY);
  gameObject->localPosition = p;
  if (Input::GetKey(Key::Space) && ParcelMngr::ins) {
    const int x = static_cast<int>(std::lround(p.x));
    const int y = static_cast<int>(std::lround(p.y));
    ParcelMngr::ins->CheckCellAfterReveal(ParcelMngr::ins->GetCell(x, y));
  }
}

}  // namespace underdig
