#pragma once

namespace underdig {

namespace engine {
struct Sprite;
}

// The window of live parcels. For now only the instance and the cell pictures
// the cell data chooses from.
class ParcelMngr {
 public:
  static ParcelMngr* ins;  ///< the live instance, or nullptr

  // One picture per cell material, in the order of the material values, then
  // the picture of a cell not yet seen. Set by the scene.
  const engine::Sprite* spriteGrass = nullptr;
  const engine::Sprite* spriteGrassBg = nullptr;
  const engine::Sprite* spriteDirt_0 = nullptr;
  const engine::Sprite* spriteDirt_1 = nullptr;
  const engine::Sprite* spriteDirt_2 = nullptr;
  const engine::Sprite* spriteDirt_3 = nullptr;
  const engine::Sprite* spriteDirt_Bg = nullptr;
  const engine::Sprite* spriteStone_0 = nullptr;
  const engine::Sprite* spriteStone_1 = nullptr;
  const engine::Sprite* spriteCoal = nullptr;
  const engine::Sprite* spriteCopper = nullptr;
  const engine::Sprite* spriteIron = nullptr;
  const engine::Sprite* spriteSilver = nullptr;
  const engine::Sprite* spriteLapis = nullptr;
  const engine::Sprite* spriteGold = nullptr;
  const engine::Sprite* spriteDiamond = nullptr;
  const engine::Sprite* spritePlatinum = nullptr;
  const engine::Sprite* spriteSapphire = nullptr;
  const engine::Sprite* spriteEmerland = nullptr;
  const engine::Sprite* spriteTopaz = nullptr;
  const engine::Sprite* spriteAmethyst = nullptr;
  const engine::Sprite* spriteRuby = nullptr;
  const engine::Sprite* spriteTungsten = nullptr;
  const engine::Sprite* spriteMithrill = nullptr;
  const engine::Sprite* spriteAdamantite = nullptr;
  const engine::Sprite* spriteMysterite = nullptr;
  const engine::Sprite* spriteSpectralite = nullptr;
  const engine::Sprite* spriteUnknown = nullptr;
};

}  // namespace underdig
