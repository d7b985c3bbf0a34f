#include "scenes/art.h"

#include <algorithm>

#include "platform/log.h"
#include "scenes/art_badges.h"
#include "scenes/art_cells.h"
#include "scenes/art_draw.h"
#include "scenes/art_effects.h"
#include "scenes/art_interface.h"
#include "scenes/art_items.h"
#include "scenes/art_robot.h"
#include "scenes/art_surface.h"

namespace underdig {
namespace {

using engine::Image;
using namespace art;

constexpr int kPageSize = 1024;
constexpr int kPad = 1;  // empty pixels around every sprite so sampling never picks a neighbour

static_assert(Art::kSoilBands == kSoilBands && Art::kSideMasks == kSideMasks);

}  // namespace

const std::vector<std::string>& Art::CellMaterialNames() {
  static const std::vector<std::string> names = {
      "spriteGrass",     "spriteGrassBg",    "spriteDirt_0",   "spriteDirt_1",   "spriteDirt_2",
      "spriteDirt_3",    "spriteDirt_Bg",    "spriteStone_0",  "spriteStone_1",  "spriteCoal",
      "spriteCopper",    "spriteIron",       "spriteSilver",   "spriteLapis",    "spriteGold",
      "spriteDiamond",   "spritePlatinum",   "spriteSapphire", "spriteEmerland", "spriteTopaz",
      "spriteAmethyst",  "spriteRuby",       "spriteTungsten", "spriteMithrill", "spriteAdamantite",
      "spriteMysterite", "spriteSpectralite"};
  return names;
}

const std::vector<std::string>& Art::SubItemNames() {
  static const std::vector<std::string> names = {"spriteTeleportStone", "spriteTeleportStoneGold",
                                                 "spriteGoldChest",     "spriteSilverChest",
                                                 "spriteGoldKey",       "spriteSilverKey",
                                                 "spriteTubeLR",        "spriteTubeTB",
                                                 "spriteTubeTR",        "spriteTubeRB",
                                                 "spriteTubeBL",        "spriteTubeLT",
                                                 "spriteCoinBag"};
  return names;
}

const std::vector<std::string>& Art::IconNames() {
  static const std::vector<std::string> names = {
      "spriteIconCoin",      "spriteIconFuel",        "spriteIconCargo",     "spriteDrillEneabled",
      "spriteDrillDisabled", "spriteIconBomb",        "spriteIconTeleport",  "spriteIconMap",
      "spriteIconPause",     "spriteIconCargoButton", "spriteArrowLeft",     "spriteArrowRight",
      "spriteArrowUp",       "spriteArrowDown",       "spriteMineralUnkown", "spriteUiButton",
      "spriteUiPanel",       "spriteUiFocus",         "spriteKeyCap",        "spritePadFace"};
  return names;
}

Art::Art() { Build(); }

namespace {
Art& SharedArt() {
  static Art art;
  return art;
}
}  // namespace

const Art& Art::Shared() { return SharedArt(); }

void Art::DropSharedPixels() {
  // The pages keep their size, so a sprite's rectangle still reads right.
  for (engine::Image& page : SharedArt().pages_) {
    page.pixels.clear();
    page.pixels.shrink_to_fit();
  }
}

const engine::Sprite* Art::Add(const std::string& name, const Image& img, float pivotX, float pivotY) {
  // Shelf packing: left to right, a new shelf when the row is full, a new page when the page is.
  const int w = img.width + 2 * kPad, h = img.height + 2 * kPad;
  if (pages_.empty() || shelfX_ + w > kPageSize) {
    shelfX_ = 0;
    shelfY_ += shelfH_;
    shelfH_ = 0;
  }
  if (pages_.empty() || shelfY_ + h > kPageSize) {
    pages_.emplace_back(kPageSize, kPageSize, 0u);
    shelfX_ = shelfY_ = shelfH_ = 0;
  }
  Image& page = pages_.back();
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) page.At(shelfX_ + kPad + x, shelfY_ + kPad + y) = img.At(x, y);
  auto sprite = std::make_unique<engine::Sprite>();
  sprite->name = name;
  sprite->texture = static_cast<int>(pages_.size()) - 1;
  sprite->x = shelfX_ + kPad;
  sprite->y = shelfY_ + kPad;
  sprite->w = img.width;
  sprite->h = img.height;
  sprite->pixelsPerUnit = static_cast<float>(kPixelsPerUnit);
  sprite->pivotX = pivotX;
  sprite->pivotY = pivotY;
  // Hosts copy an opaque picture without blending and skip what it hides.
  sprite->opaque =
      std::all_of(img.pixels.begin(), img.pixels.end(), [](std::uint32_t p) { return (p & 0xff) == 0xff; });
  shelfX_ += w;
  shelfH_ = std::max(shelfH_, h);
  const engine::Sprite* raw = sprite.get();
  owned_.push_back(std::move(sprite));
  all_.push_back(raw);
  byName_[name] = raw;
  return raw;
}

std::vector<const engine::Sprite*> Art::Collect(const std::vector<std::string>& names) const {
  std::vector<const engine::Sprite*> out;
  for (const std::string& n : names) out.push_back(byName_.at(n));
  return out;
}

void Art::Build() {
  // The sky first: the widest picture opens the first shelf.
  Add("spriteSky", Sky(), 0.5f, 0.0f);

  const std::vector<std::string>& materials = CellMaterialNames();
  // Each picture is bound to its name, so a reordered list cannot swap them;
  // the minerals follow the list, whose order is their cell type's.
  Add("spriteGrass", Grass());
  Add("spriteGrassBg", GrassTunnel(0));
  Add("spriteDirt_0", Soil(0, 0));
  for (int k = 0; k < kSoilDecors; ++k) Add("spriteDirt_" + std::to_string(1 + k), SoilDecor(0, k));
  Add("spriteDirt_Bg", Tunnel(0, 0));
  Add("spriteStone_0", Stone(0, 0));
  Add("spriteStone_1", Stone(0, 1));
  for (int m = 0; m < 18; ++m) Add(materials[9 + m], Mineral(0, m));
  Add("spriteUnknown", Unknown(0, 0));
  cellMaterials_ = Collect(materials);
  minerals_.assign(cellMaterials_.begin() + 9, cellMaterials_.end());
  BuildLooks();

  for (int s = 0; s < 4; ++s) cracks_.push_back(Add("spriteCrack_" + std::to_string(s), Crack(s)));

  Add("spriteTeleportStone", TeleportStone(false));
  Add("spriteTeleportStoneGold", TeleportStone(true));
  Add("spriteGoldChest", Chest(true));
  Add("spriteSilverChest", Chest(false));
  Add("spriteGoldKey", Key(kGoldMid, true));
  Add("spriteSilverKey", Key(kSilverMid, false));
  Add("spriteTubeLR", Tube(true, false, true, false));
  Add("spriteTubeTB", Tube(false, true, false, true));
  Add("spriteTubeTR", Tube(false, true, true, false));
  Add("spriteTubeRB", Tube(false, false, true, true));
  Add("spriteTubeBL", Tube(true, false, false, true));
  Add("spriteTubeLT", Tube(true, true, false, false));
  Add("spriteCoinBag", CoinBag());
  subItems_ = Collect(SubItemNames());

  // Sideways frames stand on their wheels: the pivot sits so that at the
  // robot's surface height the wheels touch the grass top.
  for (int f = 0; f < kRobotFrames; ++f) {
    const Image drive = Robot(f, false), dig = Robot(f, true);
    int lowest = 0;
    for (int y = 0; y < drive.height; ++y)
      for (int x = 0; x < drive.width; ++x)
        if (A(drive.At(x, y))) lowest = y;
    const float sidePivotY =
        ((Art::kGroundY - Art::kGrassTopY) * kPixelsPerUnit + static_cast<float>(drive.height - 1 - lowest)) /
        static_cast<float>(drive.height);
    robotDriveSide_.push_back(Add("spriteDriveSide_" + std::to_string(f), drive, 0.5f, sidePivotY));
    robotDigSide_.push_back(Add("spriteDigSide_" + std::to_string(f), dig, 0.5f, sidePivotY));
    robotDrive_.push_back(Add("spriteDrive_" + std::to_string(f), RotateCw(drive)));
    robotDig_.push_back(Add("spriteDig_" + std::to_string(f), RotateCw(dig)));
  }

  const Image buildings[5] = {GasStation(), Store(), TeleportBase(), Bank(), Home()};
  for (size_t b = 0; b < kBuildings.size(); ++b)
    Add(kBuildings[b].name, buildings[b], 0.5f, BuildingPivotY(buildings[b].height));

  Add("spriteBombExplode", Explosion());
  Add("spriteCellSelected", CellSelected());
  for (int f = 0; f < kDustFrames; ++f)
    dust_.push_back(Add("spriteDust_" + std::to_string(f), art::Dust(f), 0.5f, 1.0f));
  Add("spriteFlash", art::Flash());

  Add("spriteIconCoin", IconCoin());
  Add("spriteIconFuel", IconFuel());
  Add("spriteIconCargo", IconCargo());
  Add("spriteDrillEneabled", IconDrill(true));
  Add("spriteDrillDisabled", IconDrill(false));
  Add("spriteIconBomb", IconBomb());
  Add("spriteIconTeleport", IconTeleport());
  Add("spriteIconMap", IconMap());
  Add("spriteIconPause", IconPause());
  Add("spriteIconCargoButton", IconCargoButton());
  Add("spriteArrowLeft", IconArrow(2));
  Add("spriteArrowRight", IconArrow(0));
  Add("spriteArrowUp", IconArrow(3));
  Add("spriteArrowDown", IconArrow(1));
  Add("spriteMineralUnkown", MineralUnknown());
  Add("spriteUiButton", UiButtonFace());
  Add("spriteUiPanel", UiPanelFrame());
  Add("spriteUiFocus", UiFocusFrame());

  // Last, so that every picture before keeps its place in the atlas.
  for (int i = 0; i < kBadgeCount; ++i) {
    const Image badge = Badge(i);
    badges_.push_back(Add("spriteBadge_" + std::to_string(i), badge));
    lockedBadges_.push_back(Add("spriteBadgeLocked_" + std::to_string(i), Locked(badge)));
  }
  Add("spriteKeyCap", KeyCap());
  Add("spritePadFace", PadFace());

  // The last page ends at the power of two that holds its last shelf: less
  // to convert, upload and keep before the first frame, and texture
  // coordinates, divided by a power of two as on a whole page, sample the
  // very same pixels.
  Image& last = pages_.back();
  int height = 1;
  while (height < shelfY_ + shelfH_) height *= 2;
  if (height < last.height) {
    last.pixels.resize(static_cast<size_t>(last.width) * height);
    last.pixels.shrink_to_fit();
    last.height = height;
  }
}

void Art::BuildLooks() {
  // The named pictures are the top band's first looks; every other look is
  // named after the picture it stands for, its band and its number.
  auto name = [](const std::string& base, int band, int k) {
    std::string n = base;
    n.append("-b").append(std::to_string(band)).append("-").append(std::to_string(k));
    return n;
  };
  const std::vector<std::string>& materials = CellMaterialNames();
  bands_.resize(kSoilBands);
  for (int b = 0; b < kSoilBands; ++b) {
    BandLooks& looks = bands_[b];
    for (int v = 0; v < kSoilVariants; ++v)
      looks.soil.push_back(b == 0 && v == 0 ? cellMaterials_[2] : Add(name(materials[2], b, v), Soil(b, v)));
    for (int k = 0; k < kSoilDecors; ++k)
      looks.decor.push_back(b == 0 ? cellMaterials_[3 + k]
                                   : Add(name(materials[3 + k], b, 0), SoilDecor(b, k)));
    for (int k = 0; k < 2; ++k)
      looks.stone.push_back(b == 0 ? cellMaterials_[7 + k] : Add(name(materials[7 + k], b, 0), Stone(b, k)));
    for (int m = 0; m < 18; ++m)
      looks.minerals.push_back(b == 0 ? minerals_[m] : Add(name(materials[9 + m], b, 0), Mineral(b, m)));
    for (int mask = 0; mask < kSideMasks; ++mask) {
      looks.tunnel.push_back(b == 0 && mask == 0 ? cellMaterials_[6]
                                                 : Add(name(materials[6], b, mask), Tunnel(b, mask)));
      looks.unknown.push_back(b == 0 && mask == 0 ? byName_.at("spriteUnknown")
                                                  : Add(name("spriteUnknown", b, mask), Unknown(b, mask)));
    }
    // Then the open-topped, open-left tunnels under a solid top left corner,
    // by their right and bottom sides.
    for (int rb = 0; rb < 4; ++rb)
      looks.tunnel.push_back(Add(name(materials[6], b, kSideMasks + rb), Tunnel(b, rb << 2, true)));
    // Then by seen corners, for unknown ground with no seen side.
    looks.unknown.push_back(looks.unknown[0]);
    for (int corners = 1; corners < kSideMasks; ++corners)
      looks.unknown.push_back(Add(name("spriteUnknown", b, kSideMasks + corners), Unknown(b, 0, corners)));
  }
  for (int mask = 0; mask < kSideMasks; ++mask)
    grassTunnels_.push_back(mask == 0 ? cellMaterials_[1]
                                      : Add(name(materials[1], 0, mask), GrassTunnel(mask)));
}

const engine::Sprite* Art::Get(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  if (it == byName_.end()) {
    Log::Warning("Art:Get -> unknown picture : " + std::string(name));
    return nullptr;
  }
  return it->second;
}

bool Art::Has(std::string_view name) const { return byName_.count(std::string(name)) != 0; }

engine::Image Art::Cut(const engine::Sprite& sprite) const {
  Image out(sprite.w, sprite.h);
  if (sprite.texture < 0 || sprite.texture >= static_cast<int>(pages_.size())) return out;
  const Image& page = pages_[sprite.texture];
  if (page.pixels.empty()) return out;  // dropped after the upload
  for (int y = 0; y < sprite.h; ++y)
    for (int x = 0; x < sprite.w; ++x) out.At(x, y) = page.At(sprite.x + x, sprite.y + y);
  return out;
}

}  // namespace underdig
