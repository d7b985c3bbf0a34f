#pragma once
#include <array>
#include <vector>

#include "platform/engine/component.h"

namespace underdig {

namespace engine {
struct Sprite;
}

class CellInfo;

// How the cell view dresses a cell's background. The record names one
// picture per material (all soil is Dirt_0); the look picks among that
// picture's variants by the depth band of the row, a hash of the cell's
// position, and which neighbours are open or seen, so the underground
// changes with depth, soil does not repeat, tunnels get shaded walls and the
// seen area fades into the unknown. Drawing only: nothing here touches the
// record. Without a live look (or for a missing picture) the cell shows the
// record's own picture.
class CellLook : public engine::Component {
 public:
  static CellLook* ins;

  CellLook();
  ~CellLook() override;

  static constexpr int kBands = 6;
  // Rows below the surface where each band after the first begins; a band
  // boundary is dithered over a few rows so it never runs as a straight line.
  static constexpr std::array<int, kBands - 1> kBandDepth = {30, 90, 170, 270, 390};
  static constexpr int kBandBlend = 3;  ///< rows on either side of a boundary that mix the two bands

  // Neighbour masks, one bit per side.
  static constexpr int kLeft = 1, kTop = 2, kRight = 4, kBottom = 8;
  static constexpr int kTopLeft = 1, kTopRight = 2, kBottomRight = 4, kBottomLeft = 8;  ///< corner bits
  static constexpr int kMasks = 16;

  struct Band {
    std::vector<const engine::Sprite*> soil;      ///< plain soil, picked by position, mirrored at random
    std::vector<const engine::Sprite*> decor;     ///< Dirt_1 .. Dirt_3, sprinkled among the soil
    std::vector<const engine::Sprite*> stone;     ///< Stone_0, Stone_1
    std::vector<const engine::Sprite*> minerals;  ///< by mineral value, Coal first
    // Dirt_Bg: kMasks by mask of solid sides, then 4 for a solid top left
    // corner over an open top and left, by the right and bottom bits.
    std::vector<const engine::Sprite*> tunnel;
    // Unknown ground: kMasks by mask of seen sides, then kMasks by mask of
    // seen corners, used when no side has been seen.
    std::vector<const engine::Sprite*> unknown;
  };
  std::vector<Band> bands;                         ///< kBands, the surface band first; set by the scene
  std::vector<const engine::Sprite*> grassTunnel;  ///< GrassBg by mask of solid neighbours

  struct Look {
    const engine::Sprite* sprite = nullptr;  ///< nullptr: show the record's own picture
    bool flipX = false;
  };

  // Band of a cell below the surface (row 0 and above count as the first).
  static int BandOf(int iCellX, int iCellY);
  // solidSides, solidCorners: side and corner neighbours that are not open
  // (open: seen and dug, or the sky); seenSides, seenCorners: those seen.
  Look Choose(const CellInfo& ci, int iCellX, int iCellY, int solidSides, int seenSides, int seenCorners = 0,
              int solidCorners = 0) const;
};

}  // namespace underdig
