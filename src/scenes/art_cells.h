#pragma once
#include "platform/engine/sprite.h"

// Pictures of the mine's cells: soil by depth band, stone, minerals set in the
// soil, dug tunnels, unknown ground and crack overlays.
//
// Sides masks (one bit per neighbour) pick the edge pictures; the cell view
// uses the same bits.
namespace underdig::art {

inline constexpr int kSoilBands = 6;     ///< looks of the underground from the surface down
inline constexpr int kSoilVariants = 4;  ///< plain soil pictures of one band
inline constexpr int kSoilDecors = 3;    ///< decorated soil pictures of one band (the Dirt_1..3 looks)
inline constexpr int kSideLeft = 1, kSideTop = 2, kSideRight = 4, kSideBottom = 8;
inline constexpr int kSideMasks = 16;
inline constexpr int kCornerTopLeft = 1, kCornerTopRight = 2, kCornerBottomRight = 4, kCornerBottomLeft = 8;

engine::Image Grass();
// The surface row dug out; solidSides: neighbours that are not open.
engine::Image GrassTunnel(int solidSides);
engine::Image Soil(int band, int variant);
// kind 0 stony, 1 rooty (or its band's own find), 2 layered.
engine::Image SoilDecor(int band, int kind);
// kind 0 a round boulder, 1 an angular block of rock.
engine::Image Stone(int band, int kind);
// index in CellTypes order from Coal = 0.
engine::Image Mineral(int band, int index);
// A dug cell's back wall, shaded where a solid neighbour overhangs it;
// solidTopLeft: the cell beyond the top left corner is solid too.
engine::Image Tunnel(int band, int solidSides, bool solidTopLeft = false);
// Ground not seen yet, fading towards the sides (and corners) whose neighbour
// has been seen.
engine::Image Unknown(int band, int seenSides, int seenCorners = 0);
// stage 0 (light) .. 3 (heavy), transparent where uncracked.
engine::Image Crack(int stage);

}  // namespace underdig::art
