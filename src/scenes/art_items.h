#pragma once
#include <cstdint>

#include "platform/engine/sprite.h"

// Pictures of the items found in cells: teleport stones, chests, keys, tubes
// and the coin bag.
namespace underdig::art {

engine::Image TeleportStone(bool golden);
engine::Image Chest(bool gold);
engine::Image Key(std::uint32_t metal, bool roundBow);
// A transport tube with openings on the given sides.
engine::Image Tube(bool left, bool top, bool right, bool bottom);
engine::Image CoinBag();

}  // namespace underdig::art
