#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/sprite.h"

namespace underdig {

// Every picture of the game, drawn by code into atlas pages at start-up.
// The same build always gives the same pixels, so screenshots and tests are
// stable. Sprites are looked up by name ("spriteGrass", "spriteCrack_2", ...)
// or through the lists below, which are ordered the way the game indexes them.
//
// Cell pictures are 16 x 16 pixels at 16 pixels per unit with a centred
// pivot: a cell sprite on an object at (x, y) covers exactly that one-unit cell.
//
// Names:
//   cells      spriteGrass spriteGrassBg spriteDirt_0..3 spriteDirt_Bg spriteStone_0 spriteStone_1
//              spriteCoal .. spriteSpectralite spriteUnknown
//   damage     spriteCrack_0 (light) .. spriteCrack_3 (heavy), transparent where uncracked
//   items      SubItemNames(): teleport stones, chests, keys, six tubes, coin bag
//   robot      spriteDriveSide_N spriteDigSide_N (facing right), spriteDrive_N spriteDig_N (facing down)
//   surface    kBuildings[i].name; spriteSky, 20 units wide, pivot at its bottom centre: put it
//              at y = 0 and its hills rise behind the buildings
//   effects    spriteBombExplode (one unit; grown by scale), spriteCellSelected (one-cell frame),
//              spriteDust_0..2 (a trickle of dust, pivot at its top), spriteFlash (a glint)
//   badges     spriteBadge_N, spriteBadgeLocked_N (one per achievement)
//   HUD        IconNames(), among them spriteDrillEneabled, spriteDrillDisabled, spriteMineralUnkown,
//              and the nine-slice frames spriteUiButton, spriteUiPanel (16 x 16, draw them with
//              UiImage::border = Art::kUiFrameBorder; tinted by UiImage::color)
class Art {
 public:
  static constexpr int kPixelsPerUnit = 16;
  static constexpr int kCellPixels = 16;
  static constexpr int kRobotFrames = 4;     ///< frames in each robot list
  static constexpr int kUiFocusBorder = 5;   ///< frame width of spriteUiFocus, art pixels
  static constexpr int kUiFrameBorder = 4;   ///< frame width of spriteUiButton and spriteUiPanel, art pixels
  static constexpr float kGroundY = 0.825f;  ///< y of the robot on the surface, world units
  static constexpr float kGrassTopY = 0.5f;  ///< top edge of the grass row, world units
  static constexpr float kSkyWidth = 20.0f;  ///< width of one sky tile, world units
  static constexpr std::uint32_t kSkyTopRgba =
      0x3a6ec8ffu;  ///< the sky's top colour, for the camera background

  // A surface building: its picture's name and the x range (world units) it
  // stands on. Put the sprite's object at (centre of the range, kGroundY): the
  // pivot puts the building's floor on the grass top under the robot's wheels.
  struct Building {
    const char* name;
    float xMin;
    float xMax;
    float CenterX() const { return (xMin + xMax) * 0.5f; }
  };
  static constexpr std::array<Building, 5> kBuildings{{
      {"spriteBuildingGas", -10.5f, -7.5f},
      {"spriteBuildingStore", -5.5f, -2.5f},
      {"spriteBuildingTeleport", -0.7f, 0.7f},
      {"spriteBuildingBank", 2.5f, 5.5f},
      {"spriteBuildingHome", 7.0f, 10.0f},
  }};

  Art();
  Art(const Art&) = delete;
  Art& operator=(const Art&) = delete;

  // One shared atlas for the whole run, built on first use.
  static const Art& Shared();
  // Once a window holds the pages (it keeps what it needs to draw), the
  // shared atlas's own pixels go: Pages() keeps the sizes with no pixels,
  // and Cut gives empty pictures. The sprites stay as they are.
  static void DropSharedPixels();

  // The picture of that name; nullptr and a warning when there is none.
  const engine::Sprite* Get(std::string_view name) const;
  // True when a picture of that name exists (no warning).
  bool Has(std::string_view name) const;

  // Atlas pages; a sprite's `texture` is the index into this list.
  const std::vector<engine::Image>& Pages() const { return pages_; }
  // Every sprite in the order they were drawn.
  const std::vector<const engine::Sprite*>& All() const { return all_; }
  // The pixels of one sprite cut out of its page.
  engine::Image Cut(const engine::Sprite& sprite) const;

  // Material pictures from Grass to Spectralite (CellTypes order, Grass = index 0).
  const std::vector<const engine::Sprite*>& CellMaterials() const { return cellMaterials_; }
  // The 18 minerals indexed by their CellTypes value (Coal = 0).
  const std::vector<const engine::Sprite*>& Minerals() const { return minerals_; }
  // Crack overlays, index 0 the lightest damage, 3 the heaviest.
  const std::vector<const engine::Sprite*>& Cracks() const { return cracks_; }
  // Item and tube pictures indexed by the CellSubTypes value (TeleportStone = 0 .. CoinBag = 12).
  const std::vector<const engine::Sprite*>& SubItems() const { return subItems_; }
  // Robot frame lists: sideways frames face right, up-and-down frames face down.
  const std::vector<const engine::Sprite*>& RobotDriveSide() const { return robotDriveSide_; }
  const std::vector<const engine::Sprite*>& RobotDrive() const { return robotDrive_; }
  const std::vector<const engine::Sprite*>& RobotDig() const { return robotDig_; }
  // Dust frames, spriteDust_0.., in playing order; pivot at the top centre.
  const std::vector<const engine::Sprite*>& Dust() const { return dust_; }
  const std::vector<const engine::Sprite*>& RobotDigSide() const { return robotDigSide_; }

  // The looks the cell view dresses cells in, for one depth band: the record
  // names one picture (spriteDirt_0, ...), the view picks among its looks by
  // depth, position and neighbours. The top band's first looks are the named
  // pictures themselves.
  static constexpr int kSoilBands = 6;
  static constexpr int kSideMasks = 16;  ///< neighbour masks: 1 left, 2 top, 4 right, 8 bottom
  struct BandLooks {
    std::vector<const engine::Sprite*> soil;      ///< plain soil (Dirt_0)
    std::vector<const engine::Sprite*> decor;     ///< Dirt_1 .. Dirt_3
    std::vector<const engine::Sprite*> stone;     ///< Stone_0, Stone_1
    std::vector<const engine::Sprite*> minerals;  ///< the 18 minerals, Coal first
    // Dirt_Bg: kSideMasks by mask of solid sides, then 4 for a solid top left
    // corner over an open top and left, by the right and bottom bits (mask >> 2).
    std::vector<const engine::Sprite*> tunnel;
    // Unknown ground: kSideMasks by mask of seen sides, then kSideMasks by
    // mask of seen corners (1 top left, 2 top right, 4 bottom right, 8 bottom
    // left) for ground with no seen side.
    std::vector<const engine::Sprite*> unknown;
  };
  // kSoilBands entries, the surface band first.
  const std::vector<BandLooks>& Bands() const { return bands_; }
  // GrassBg by mask of solid neighbours.
  const std::vector<const engine::Sprite*>& GrassTunnels() const { return grassTunnels_; }

  // Achievement badges in their order, earned and locked (grey), 24 x 24 pixels.
  const std::vector<const engine::Sprite*>& Badges() const { return badges_; }
  const std::vector<const engine::Sprite*>& LockedBadges() const { return lockedBadges_; }

  // Names of the material pictures in CellTypes order, Grass .. Spectralite.
  static const std::vector<std::string>& CellMaterialNames();
  // Names of the item pictures in CellSubTypes order.
  static const std::vector<std::string>& SubItemNames();
  // Names of the HUD icons.
  static const std::vector<std::string>& IconNames();

 private:
  void Build();
  void BuildLooks();
  const engine::Sprite* Add(const std::string& name, const engine::Image& img, float pivotX = 0.5f,
                            float pivotY = 0.5f);
  std::vector<const engine::Sprite*> Collect(const std::vector<std::string>& names) const;

  std::vector<engine::Image> pages_;
  std::vector<std::unique_ptr<engine::Sprite>> owned_;
  std::vector<const engine::Sprite*> all_;
  std::unordered_map<std::string, const engine::Sprite*> byName_;
  std::vector<const engine::Sprite*> cellMaterials_, minerals_, cracks_, subItems_;
  std::vector<const engine::Sprite*> robotDriveSide_, robotDrive_, robotDig_, robotDigSide_;
  std::vector<const engine::Sprite*> dust_;
  std::vector<BandLooks> bands_;
  std::vector<const engine::Sprite*> grassTunnels_;
  std::vector<const engine::Sprite*> badges_, lockedBadges_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

}  // namespace underdig
