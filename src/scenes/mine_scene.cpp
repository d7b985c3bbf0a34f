#include "scenes/mine_scene.h"

#include "game/game_mngr.h"
#include "game/us.h"
#include "platform/engine/camera.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "scenes/art.h"
#include "scenes/mine_camera_pan.h"
#include "world/parcel.h"
#include "world/parcel_mngr.h"
#include "world/parcel_prefab.h"
#include "world/pooler.h"

namespace underdig {

namespace {

void SetPictures(ParcelMngr& m, const Art& art) {
  // In CellTypes order from Grass, as Art lists them.
  const engine::Sprite* ParcelMngr::*fields[] = {
      &ParcelMngr::spriteGrass,      &ParcelMngr::spriteGrassBg,   &ParcelMngr::spriteDirt_0,
      &ParcelMngr::spriteDirt_1,     &ParcelMngr::spriteDirt_2,    &ParcelMngr::spriteDirt_3,
      &ParcelMngr::spriteDirt_Bg,    &ParcelMngr::spriteStone_0,   &ParcelMngr::spriteStone_1,
      &ParcelMngr::spriteCoal,       &ParcelMngr::spriteCopper,    &ParcelMngr::spriteIron,
      &ParcelMngr::spriteSilver,     &ParcelMngr::spriteLapis,     &ParcelMngr::spriteGold,
      &ParcelMngr::spriteDiamond,    &ParcelMngr::spritePlatinum,  &ParcelMngr::spriteSapphire,
      &ParcelMngr::spriteEmerland,   &ParcelMngr::spriteTopaz,     &ParcelMngr::spriteAmethyst,
      &ParcelMngr::spriteRuby,       &ParcelMngr::spriteTungsten,  &ParcelMngr::spriteMithrill,
      &ParcelMngr::spriteAdamantite, &ParcelMngr::spriteMysterite, &ParcelMngr::spriteSpectralite};
  const std::vector<std::string>& names = Art::CellMaterialNames();
  for (size_t k = 0; k < std::size(fields) && k < names.size(); ++k) m.*fields[k] = art.Get(names[k]);
  m.spriteUnknown = art.Get("spriteUnknown");
  m.listSpriteCrack = art.Cracks();
  m.listSpriteSubItems = art.SubItems();
}

}  // namespace

void MineScene::Build(engine::Scene& scene) {
  const Art& art = Art::Shared();

  // The pool comes first: it fills at scene start, before the start order.
  engine::SceneObject* poolGo = scene.CreateObject("ParcelPool");
  Pooler* pool = poolGo->AddComponent<Pooler>();
  pool->prefab = ParcelPrefab::Make(Parcel::kSize, Parcel::kSize);
  pool->goBase = scene.Instantiate(pool->prefab, poolGo);
  pool->iPoolCount = kPoolCount;

  ParcelMngr* parcels = scene.CreateObject("ParcelMngr")->AddComponent<ParcelMngr>();
  parcels->poolerParcel = pool;
  SetPictures(*parcels, art);

  US* us = scene.CreateObject("US")->AddComponent<US>();
  // Entered without a slot pick (started straight into this scene): play the
  // current slot, giving it a game when it has none, as picking it would.
  if (us->iSlotNo < 0 || us->listSlotGameIds[static_cast<size_t>(us->iSlotNo)] < 0) {
    us->SetSlot(us->iSlotNo < 0 ? 0 : us->iSlotNo);
  }

  // Cam joins later; until then the arrow keys pan this camera, which the
  // parcel window follows.
  engine::SceneObject* camGo = scene.CreateObject("Main Camera");
  camGo->localPosition = {0.0f, -3.0f, -10.0f};
  engine::Camera* cam = camGo->AddComponent<engine::Camera>();
  cam->orthographicSize = 5.0f;
  cam->artPixelsPerUnit = Art::kPixelsPerUnit;  // every picture pixel the same size on screen
  cam->background = {0.42f, 0.66f, 0.92f, 1.0f};
  camGo->AddComponent<MineCameraPan>();

  scene.CreateObject("GameMngr")->AddComponent<GameMngr>();
}

}  // namespace underdig
