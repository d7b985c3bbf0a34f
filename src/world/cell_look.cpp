/*
 * Chooses the background picture of a cell from its depth band, a position hash and the masks of
 * its neighbours. Choose asks BandOf for the band, then looks up a list by material; a missing
 * band, list entry or material yields an empty look instead of an error. The newest instance
 * becomes ins, and on destruction it clears ins only if it still holds it.
 */
#include "world/cell_look.h"

#include <cstdint>

#include "platform/position_hash.h"
#include "world/cell_info.h"

namespace underdig {

CellLook* CellLook::ins = nullptr;

CellLook::CellLook() { ins = this; }

CellLook::~CellLook() {
  if (ins == this) ins = nullptr;
}

namespace {

// Stable position hash: the same cell always gets the same look.
std::uint32_t Hash(int x, int y, std::uint32_t salt) { return PositionHash(x, y, salt); }

const engine::Sprite* At(const std::vector<const engine::Sprite*>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : nullptr;
}

constexpr std::uint32_t kDecorOneIn = 10;  // one soil cell in this many shows a decorated picture

}  // namespace

int CellLook::BandOf(int iCellX, int iCellY) {
  const int depth = -iCellY;
  int band = 0;
  for (int b = 0; b < kBands - 1; ++b) {
    const int start = kBandDepth[static_cast<size_t>(b)];
    if (depth >= start + kBandBlend) {
      band = b + 1;
    } else if (depth > start - kBandBlend) {
      // In the blend: the deeper band grows row by row.
      const std::uint32_t share = static_cast<std::uint32_t>(depth - (start - kBandBlend));
      // Around the boundary at 30, rows 28 to 32 are mixed: depth 28 has share 1 of 6, depth 30
      // has 3 and depth 32 has 5. The hash keeps the choice stable between calls.
      if (Hash(iCellX, iCellY, 7) % (2 * kBandBlend) < share) band = b + 1;
      break;
    } else {
      break;
    }
  }
  return band;
}

CellLook::Look CellLook::Choose(const CellInfo& ci, int iCellX, int iCellY, int solidSides, int seenSides,
                                int seenCorners, int solidCorners) const {
  const int b = BandOf(iCellX, iCellY);
  if (b >= static_cast<int>(bands.size())) return {};
  const Band& band = bands[static_cast<size_t>(b)];
  if (!ci.IsRevealed()) {
    // Corners count only when no side has been seen; their pictures follow the 16 side pictures,
    // so corner mask 4 reads index 20.
    if ((seenSides & (kMasks - 1)) == 0 && (seenCorners & (kMasks - 1)) != 0)
      return {At(band.unknown, kMasks + (seenCorners & (kMasks - 1)))};
    return {At(band.unknown, seenSides & (kMasks - 1))};
  }
  using CT = CellInfo::CellTypes;
  const CT type = ci.GetCellType();
  switch (type) {
    case CT::Dirt_0: {
      // One hash serves several choices: its remainder decides on decor, and shifted bits pick the
      // variant and the mirroring.
      const std::uint32_t h = Hash(iCellX, iCellY, 1);
      if (h % kDecorOneIn == 0) return {At(band.decor, static_cast<int>((h >> 8) % 3))};
      const int n = static_cast<int>(band.soil.size());
      if (n == 0) return {};
      return {At(band.soil, static_cast<int>((h >> 4) % static_cast<std::uint32_t>(n))),
              ((h >> 12) & 1) != 0};
    }
    case CT::Dirt_1:
    case CT::Dirt_2:
    case CT::Dirt_3:
      return {At(band.decor, static_cast<int>(type) - static_cast<int>(CT::Dirt_1))};
    case CT::Dirt_Bg:
      // The size test lets a list without the 4 corner pictures fall back to the plain side mask.
      // With right and bottom solid, 12 >> 2 gives 3, so index 19 is used.
      if ((solidSides & (kLeft | kTop)) == 0 && (solidCorners & kTopLeft) != 0 &&
          band.tunnel.size() >= static_cast<size_t>(kMasks + 4))
        return {At(band.tunnel, kMasks + ((solidSides >> 2) & 3))};
      return {At(band.tunnel, solidSides & (kMasks - 1))};
    case CT::GrassBg:
      return {At(grassTunnel, solidSides & (kMasks - 1))};
    case CT::Stone_0:
    case CT::Stone_1:
      return {At(band.stone, static_cast<int>(type) - static_cast<int>(CT::Stone_0))};
    default:
      if (ci.IsMineral()) return {At(band.minerals, static_cast<int>(type))};
      return {};
  }
}

}  // namespace underdig
