#pragma once
#include "platform/engine/sprite.h"

// Achievement badges: a medal in its group's colour with a picture of what
// earns it, 24 x 24 pixels. A locked badge is the same medal in grey.
namespace underdig::art {

inline constexpr int kBadgeCount = 19;  ///< one per achievement, in their order
inline constexpr int kBadgePixels = 24;

engine::Image Badge(int i);
// The badge drained of colour and darkened: not earned yet.
engine::Image Locked(const engine::Image& badge);

}  // namespace underdig::art
