#pragma once
#include <cstdint>

#include "platform/engine/sprite.h"

// Pictures of the mine's cells: soil, stone, minerals, crack overlays and the items found in cells.
namespace underdig::art {

engine::Image Grass();
engine::Image GrassBg();
engine::Image Dirt0();
engine::Image Dirt1();
engine::Image Dirt2();
engine::Image Dirt3();
engine::Image DirtBg();
engine::Image Stone0();
engine::Image Stone1();
engine::Image Unknown();
// index in CellTypes order from Coal = 0.
engine::Image Mineral(int index);
// stage 0 (light) .. 3 (heavy).
engine::Image Crack(int stage);
engine::Image TeleportStone(std::uint32_t base, bool golden);
engine::Image Chest(std::uint32_t band);
engine::Image Key(std::uint32_t metal, bool roundBow);
// A transport tube with openings on the given sides.
engine::Image Tube(bool left, bool top, bool right, bool bottom);
engine::Image CoinBag();

}  // namespace underdig::art
