#include "scenes/mine_scene.h"

#include <string>

#include "ads/flagly_mngr.h"
#include "ads/reelo_ads_mngr.h"
#include "game/game_mngr.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/camera.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_focus.h"
#include "platform/input.h"
#include "robot/roby.h"
#include "scenes/art.h"
#include "scenes/art_badges.h"
#include "scenes/coin_counter.h"
#include "scenes/count_label.h"
#include "scenes/dig_effects.h"
#include "scenes/effect_cues.h"
#include "scenes/effect_voices.h"
#include "scenes/key_hint.h"
#include "scenes/mine_camera_pan.h"
#include "scenes/mine_menus.h"
#include "scenes/portrait_layout.h"
#include "scenes/records_page.h"
#include "scenes/save_status_line.h"
#include "scenes/settings_page.h"
#include "scenes/sound_setup.h"
#include "scenes/stone_wobble.h"
#include "scenes/ui_kit.h"
#include "scenes/underground_backdrop.h"
#include "ui/achievement_mngr.h"
#include "ui/input_mngr.h"
#include "ui/map_mngr.h"
#include "ui/menu_anim.h"
#include "ui/menu_mngr.h"
#include "view/cam.h"
#include "view/sky_mngr.h"
#include "world/achievements.h"
#include "world/cell_look.h"
#include "world/options_mngr.h"
#include "world/parcel.h"
#include "world/parcel_mngr.h"
#include "world/parcel_prefab.h"
#include "world/pooler.h"
#include "world/us.h"

namespace underdig {

MineScene::Options MineScene::options;

namespace {

using engine::Scene;
using engine::SceneObject;
using engine::Vec2;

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

// Centre line of the heads-up display: the top 40 reference pixels stay free for the banner.
constexpr float kHudY = 652;

engine::SpriteRenderer* WorldSprite(Scene& scene, const std::string& name, SceneObject* parent,
                                    const engine::Sprite* sprite, const char* layer, engine::Vec3 at) {
  SceneObject* o = scene.CreateObject(name, parent);
  o->localPosition = at;
  auto* sr = o->AddComponent<engine::SpriteRenderer>();
  sr->sprite = sprite;
  sr->sortingLayerName = layer;
  return sr;
}

static_assert(CellLook::kBands == Art::kSoilBands && CellLook::kMasks == Art::kSideMasks);

void SetLooks(CellLook& look, const Art& art) {
  for (const Art::BandLooks& b : art.Bands())
    look.bands.push_back({b.soil, b.decor, b.stone, b.minerals, b.tunnel, b.unknown});
  look.grassTunnel = art.GrassTunnels();
}

void BuildWorld(Scene& scene, const Art& art) {
  // The pool comes first: it fills at scene start, before the start order.
  SceneObject* poolGo = scene.CreateObject("ParcelPool");
  Pooler* pool = poolGo->AddComponent<Pooler>();
  pool->prefab = ParcelPrefab::Make(Parcel::kSize, Parcel::kSize);
  pool->goBase = scene.Instantiate(pool->prefab, poolGo);
  pool->iPoolCount = MineScene::kPoolCount;

  ParcelMngr* parcels = scene.CreateObject("ParcelMngr")->AddComponent<ParcelMngr>();
  parcels->poolerParcel = pool;
  SetPictures(*parcels, art);
  SetLooks(*scene.CreateObject("CellLook")->AddComponent<CellLook>(), art);

  US* us = scene.CreateObject("US")->AddComponent<US>();
  // Started straight into this scene, without the slot menu: play the
  // current slot, giving it a game when it has none, as picking it would.
  if (us->iSlotNo < 0 || us->listSlotGameIds[static_cast<size_t>(us->iSlotNo)] < 0) {
    us->SetSlot(us->iSlotNo < 0 ? 0 : us->iSlotNo);
  }
}

SkyMngr* BuildSurface(Scene& scene, const Art& art) {
  SkyMngr* sky = scene.CreateObject("SkyMngr")->AddComponent<SkyMngr>();
  sky->SetSkyWidth(Art::kSkyWidth);
  SceneObject* skyRoot = scene.CreateObject("Sky");
  const engine::Sprite* skySprite = art.Get("spriteSky");
  sky->goSkyLeft =
      WorldSprite(scene, "goSkyLeft", skyRoot, skySprite, "Sky", {-Art::kSkyWidth, 0, 0})->gameObject;
  sky->goSky = WorldSprite(scene, "goSky", skyRoot, skySprite, "Sky", {0, 0, 0})->gameObject;
  sky->goSkyRight =
      WorldSprite(scene, "goSkyRight", skyRoot, skySprite, "Sky", {Art::kSkyWidth, 0, 0})->gameObject;

  auto* backdrop = scene.CreateObject("Backdrop")->AddComponent<UndergroundBackdrop>();
  backdrop->grass = art.Get("spriteGrass");
  backdrop->unknown = art.Get("spriteUnknown");

  SceneObject* buildings = scene.CreateObject("Buildings");
  for (const Art::Building& b : Art::kBuildings)
    WorldSprite(scene, b.name, buildings, art.Get(b.name), "Surface", {b.CenterX(), Art::kGroundY, 0});
  return sky;
}

Roby* BuildRobot(Scene& scene, const Art& art) {
  SceneObject* robyGo = scene.CreateObject("Roby");
  robyGo->localPosition = {0, Art::kGroundY, 0};
  auto* sr = robyGo->AddComponent<engine::SpriteRenderer>();
  sr->sortingLayerName = "Robot";
  sr->sprite = art.RobotDriveSide().empty() ? nullptr : art.RobotDriveSide().front();
  SceneObject* boom =
      WorldSprite(scene, "goBombExplode", nullptr, art.Get("spriteBombExplode"), "Effects", {})->gameObject;
  boom->SetActive(false);
  // The explosion is set before the robot's Awake looks for its sprite.
  Roby* roby = robyGo->AddComponent<Roby>();
  roby->goBombExplode = boom;
  roby->listSpriteDriveSide = art.RobotDriveSide();
  roby->listSpriteDrive = art.RobotDrive();
  roby->listSpriteDig = art.RobotDig();
  roby->listSpriteDigSide = art.RobotDigSide();
  roby->spriteDrillEneabled = art.Get("spriteDrillEneabled");
  roby->spriteDrillDisabled = art.Get("spriteDrillDisabled");
  return roby;
}

// Loose stones wobble and drop dust; a few dust holders serve the stones loose at one time.
void BuildStoneWobble(Scene& scene, const Art& art) {
  auto* wobble = scene.CreateObject("StoneWobble")->AddComponent<StoneWobble>();
  wobble->listSpriteDust = art.Dust();
  for (int i = 0; i < 8; ++i) {
    SceneObject* dust =
        WorldSprite(scene, "goStoneDust" + std::to_string(i), nullptr, art.Dust().front(), "Effects", {})
            ->gameObject;
    dust->SetActive(false);
    wobble->listGoDust.push_back(dust);
  }
}

// The sound effects: a few voices to play them on, and the cues that hear
// what the robot does; made after the game's objects, so the cues look at
// each frame once everything in it has happened.
void BuildEffects(Scene& scene) {
  SceneObject* go = scene.CreateObject("EffectVoices");
  auto* voices = go->AddComponent<EffectVoices>();
  for (int i = 0; i < 6; ++i)
    voices->listVoices.push_back(
        scene.CreateObject("audioEffect" + std::to_string(i), go)->AddComponent<engine::AudioSource>());
  scene.CreateObject("EffectCues")->AddComponent<EffectCues>()->voices = voices;
}

// Small life at work: dust at the drill's face, a glint for each mineral
// taken in, coins counting up in the HUD. After the robot, so each frame
// shows what the robot did in it.
void BuildWorkLife(Scene& scene, const Art& art, Roby& roby) {
  auto* dig = scene.CreateObject("DigEffects")->AddComponent<DigEffects>();
  dig->listSpriteDust = art.Dust();
  dig->goDust = WorldSprite(scene, "goDigDust", nullptr, art.Dust().front(), "Effects", {})->gameObject;
  dig->goDust->SetActive(false);
  dig->goFlash =
      WorldSprite(scene, "goCollectFlash", nullptr, art.Get("spriteFlash"), "Effects", {})->gameObject;
  dig->goFlash->SetActive(false);
  scene.CreateObject("CoinCounter")->AddComponent<CoinCounter>()->txCoinCount = roby.txCoinCount;
}

// The heads-up display, shown throughout the game, in one row under the
// banner's strip: coins, fuel and free cargo slots from the left, the robot's
// cell before the pause button at the right. Menus stay below it.
MenuAnim* BuildHud(Scene& scene, const Art& art, Roby& roby, PortraitLayout& portrait) {
  MenuAnim* common = ui_kit::Panel(scene, "maCommon", {1280, 720}, false);
  SceneObject* p = common->gameObject;
  const Vec2 topLeft{0, 1};
  struct Box {
    const char* icon;
    const char* name;
    float width;
    engine::UiText* Roby::*field;
  } boxes[] = {{"spriteIconCoin", "txCoinCount", 150, &Roby::txCoinCount},
               {"spriteIconFuel", "txFuelRem", 210, &Roby::txFuelRem},
               {"spriteIconCargo", "txCargoRemCount", 110, &Roby::txCargoRemCount}};
  const float y = kHudY;
  auto boxAt = [&](const std::string& name, Vec2 at, float width, Vec2 anchor) {
    engine::UiImage* bg =
        ui_kit::Image(scene, name, p, at, {width, 48},
                      art.Has("spriteUiPanel") ? art.Get("spriteUiPanel") : nullptr, anchor);
    if (!bg->sprite) bg->color = {0.1f, 0.08f, 0.07f, 0.75f};
    bg->border = Art::kUiFrameBorder;
    bg->framePixel = 2;
    return bg;
  };
  float left = 16;
  for (const Box& b : boxes) {
    const float cx = left + b.width / 2;
    engine::UiImage* bg = boxAt(std::string(b.name) + "Bg", {cx, y}, b.width, topLeft);
    if (b.field == &Roby::txFuelRem) roby.imgFuelBg = bg;
    ui_kit::Image(scene, std::string(b.name) + "Icon", p, {left + 26, y}, {32, 32}, art.Get(b.icon), topLeft);
    engine::UiText* text =
        ui_kit::Label(scene, b.name, p, {cx + 22, y}, {b.width - 56, 40}, ui_kit::kTextSize, topLeft);
    text->align = engine::UiText::Align::Left;
    roby.*b.field = text;
    left += b.width + 8;
  }
  // Readable over the buildings and the rock alike.
  engine::UiImage* posBg = boxAt("txCurPosBg", {1080, y}, 196, {1, 1});
  roby.txCurPos = ui_kit::Label(scene, "txCurPos", p, {1080, y}, {176, 40}, ui_kit::kTextSize, {1, 1});
  // Upright, the row is too narrow for four boxes: the position goes under the coins.
  const Vec2 under{16 + 98, y - 56};
  portrait.Add(posBg->gameObject->GetComponent<engine::UiRect>(), under, topLeft);
  portrait.Add(roby.txCurPos->gameObject->GetComponent<engine::UiRect>(), under, topLeft);
  return common;
}

// The game screen's own buttons: the arrows at the bottom left, the action
// button in the middle, the robot's buttons at the bottom right, pause at the
// top right under the banner's strip.
MenuAnim* BuildButtonBar(Scene& scene, const Art& art, Roby& roby, InputMngr& input,
                         PortraitLayout& portrait) {
  MenuAnim* bar = ui_kit::Panel(scene, "maGame", {1280, 720}, false);
  SceneObject* p = bar->gameObject;
  const Vec2 bottomLeft{0, 0}, bottom{0.5f, 0}, bottomRight{1, 0}, topRight{1, 1};

  if (Input::IsTouchPlatform() || MineScene::options.arrows) {
    struct Arrow {
      const char* name;
      const char* icon;
      Vec2 at;
      void (InputMngr::*press)();
    } arrows[] = {{"btnCtrlLeft", "spriteArrowLeft", {60, 110}, &InputMngr::BtnCtrlLeft},
                  {"btnCtrlRight", "spriteArrowRight", {220, 110}, &InputMngr::BtnCtrlRight},
                  {"btnCtrlUp", "spriteArrowUp", {140, 180}, &InputMngr::BtnCtrlUp},
                  {"btnCtrlDown", "spriteArrowDown", {140, 40}, &InputMngr::BtnCtrlDown}};
    for (const Arrow& a : arrows) {
      engine::UiButton* b =
          ui_kit::IconButton(scene, a.name, p, a.at, 72, art.Get(a.icon), nullptr, bottomLeft);
      b->onPress = [&input, press = a.press] { (input.*press)(); };
      b->onRelease = [&input] { input.BtnCtrlPointerUp(); };
    }
  }

  roby.btnAction = ui_kit::Button(
      scene, "btnAction", p, {640, 50}, {280, 64}, "", [&roby] { roby.BtnActionClick(); }, bottom);
  roby.txAction = ui_kit::CaptionOf(roby.btnAction);
  roby.btnAction->gameObject->SetActive(false);
  // Upright, the arrows and the robot's buttons leave no room beside it: it rises above them.
  portrait.Add(roby.btnAction->gameObject->GetComponent<engine::UiRect>(), {640, 210}, bottom);

  auto icon = [&](const char* name, Vec2 at, const char* sprite, std::function<void()> onClick, Vec2 anchor) {
    return ui_kit::IconButton(scene, name, p, at, 72, art.Get(sprite), std::move(onClick), anchor);
  };
  roby.btnMap = icon("btnMap", {1220, 50}, "spriteIconMap", nullptr, bottomRight);
  SceneObject* drill =
      icon(
          "btnDrill", {1140, 50}, "spriteDrillEneabled", [&roby] { roby.BtnDrillClick(); }, bottomRight)
          ->gameObject;
  roby.imgDrill = drill->FindChild("btnDrillIcon")->GetComponent<engine::UiImage>();
  roby.btnTeleport = icon("btnTeleport", {1060, 50}, "spriteIconTeleport", nullptr, bottomRight);
  // The counts on the buttons read like the HUD's figures: in the lower half, clear of the key hint.
  auto count = [](engine::UiText* t) {
    auto* fit = t->gameObject->AddComponent<CountLabel>();
    fit->text = t;
    fit->largeSize = ui_kit::kTextSize;
    fit->smallSize = ui_kit::kSmallTextSize;
    return t;
  };
  roby.txTeleportReq = count(ui_kit::WorldLabel(scene, "txTeleportReq", roby.btnTeleport->gameObject,
                                                {0, -18}, {70, 36}, ui_kit::kTextSize));
  roby.txTeleportReq->align = engine::UiText::Align::Right;
  roby.btnBomb = icon(
      "btnBomb", {1220, 130}, "spriteIconBomb", [&roby] { roby.BtnBombClick(); }, bottomRight);
  roby.txBombCount = count(ui_kit::WorldLabel(scene, "txBombCount", roby.btnBomb->gameObject, {0, -18},
                                              {70, 36}, ui_kit::kTextSize));
  engine::UiButton* cargo = icon(
      "btnCargo", {1140, 130}, "spriteIconCargoButton", [&roby] { roby.BtnCargoClick(); }, bottomRight);
  engine::UiButton* pause = icon(
      "btnPause", {1220, 580}, "spriteIconPause", [&roby] { roby.BtnPauseClick(); }, topRight);

  // The keys and controller buttons of play press these very buttons.
  using A = OptionsMngr::Actions;
  auto bind = [&input, &scene](A a, engine::UiButton* b) {
    input.listBtnAction[static_cast<size_t>(a)] = b;
    KeyHint::Add(
        scene, b, [a] { return OptionsMngr::KeyOf(a); }, [a] { return OptionsMngr::PadOf(a); });
  };
  bind(A::Action, roby.btnAction);
  bind(A::Drill, drill->GetComponent<engine::UiButton>());
  bind(A::Bomb, roby.btnBomb);
  bind(A::Cargo, cargo);
  bind(A::Teleport, roby.btnTeleport);
  bind(A::Map, roby.btnMap);
  bind(A::Pause, pause);
  // "Store&Upgrades" fills the action button to its corner.
  KeyHint::PlaceOn(roby.btnAction, KeyHint::Place::Above);
  return bar;
}

void BuildDialogs(Scene& scene, MenuMngr& menus, Roby& roby, US& us, PortraitLayout& portrait) {
  menus.maInformation = ui_kit::Panel(scene, "maInformation", {680, 320}, true);
  SceneObject* info = menus.maInformation->gameObject;
  menus.txMenuInfText = ui_kit::Label(scene, "txMenuInfText", info, {0, 40}, {600, 190}, ui_kit::kTextSize);
  ui_kit::Focus(info, ui_kit::Button(scene, "btnShowInfOk", info, {0, -106}, {200, 64}, "OK",
                                     [&roby] { roby.BtnShowInfOkClick(); }));
  menus.btnRate =
      ui_kit::Button(scene, "btnRate", info, {220, -106}, {180, 64}, "Rate", [&us] { us.Rate(); });

  menus.txShortInformation = ui_kit::WorldLabel(scene, "txShortInformation", nullptr, {640, 560}, {780, 40},
                                                ui_kit::kTextSize, {0.5f, 1});
  // Upright, clear of the HUD's second row.
  portrait.Add(menus.txShortInformation->gameObject->GetComponent<engine::UiRect>(), {640, 530}, {0.5f, 1});
}

// The map view: the map button on a layer of its own, so it stays while the
// button bar slides away, and the map menu at the right edge: five favourite
// places, then the tube controls.
void BuildMapMenu(Scene& scene, const Art& art, Roby& roby, MenuAnim& hud) {
  MapMngr* map = scene.CreateObject("MapMngr")->AddComponent<MapMngr>();
  roby.btnMap->gameObject->SetParent(hud.gameObject);
  roby.btnMap->onClick = [&roby] { roby.BtnMapClick(); };

  SceneObject* menu = ui_kit::Rect(scene, "goMenuMap", nullptr, {1120, 360}, {300, 540}, {1, 0.5f});
  auto* bg = menu->AddComponent<engine::UiImage>();
  bg->sprite = art.Has("spriteUiPanel") ? art.Get("spriteUiPanel") : nullptr;
  bg->border = Art::kUiFrameBorder;
  bg->framePixel = 4;  // as the kit's panels
  if (!bg->sprite) bg->color = {0.16f, 0.12f, 0.1f, 0.94f};
  map->goMenuMap = menu;

  ui_kit::Label(scene, "txFavTitle", menu, {0, 234}, {260, 36}, ui_kit::kTextSize)->text = "Favourites";
  for (int i = 0; i < MapMngr::kFavCount; ++i) {
    const float y = 184.0f - 56.0f * static_cast<float>(i);
    const std::string n = std::to_string(i);
    engine::UiButton* fav = ui_kit::Button(scene, "btnFav" + n, menu, {-30, y}, {196, 50}, "ADD",
                                           [map, i] { map->BtnFavClick(i); });
    map->listBtnFav[static_cast<size_t>(i)] = fav;
    map->listTxFav[static_cast<size_t>(i)] = ui_kit::CaptionOf(fav);
    map->listBtnFavRemove[static_cast<size_t>(i)] = ui_kit::Button(
        scene, "btnFavRemove" + n, menu, {102, y}, {50, 50}, "X", [map, i] { map->BtnFavRemoveClick(i); });
  }

  ui_kit::Label(scene, "txTubeTitle", menu, {0, -88}, {260, 36}, ui_kit::kTextSize)->text = "Tubes";
  map->btnSubTypePrev = ui_kit::Button(scene, "btnSubTypePrev", menu, {-96, -160}, {50, 64}, "<",
                                       [map] { map->BtnSubTypePrevClick(); });
  map->btnSubTypeNext = ui_kit::Button(scene, "btnSubTypeNext", menu, {96, -160}, {50, 64}, ">",
                                       [map] { map->BtnSubTypeNextClick(); });
  map->btnSubType =
      ui_kit::Button(scene, "btnSubType", menu, {0, -160}, {100, 100}, "", [map] { map->BtnSubTypeClick(); });
  SceneObject* button = map->btnSubType->gameObject;
  map->imgSubType = ui_kit::Image(scene, "imgSubType", button, {0, 0}, {64, 64}, art.Get("spriteTubeLR"));
  map->imgSubTypeRemove = ui_kit::Image(scene, "imgSubTypeRemove", button, {0, -30}, {96, 30}, nullptr);
  map->imgSubTypeRemove->color = {0.7f, 0.1f, 0.08f, 0.9f};
  engine::UiText* remove = ui_kit::Label(scene, "txSubTypeRemove", map->imgSubTypeRemove->gameObject, {0, 0},
                                         {92, 28}, ui_kit::kSmallTextSize);
  remove->text = "REMOVE";
  map->imgSubTypePrice = ui_kit::Image(scene, "imgSubTypePrice", menu, {0, -238}, {120, 36}, nullptr);
  map->imgSubTypePrice->color = {0.1f, 0.08f, 0.07f, 0.75f};
  ui_kit::Image(scene, "imgSubTypePriceCoin", map->imgSubTypePrice->gameObject, {-30, 0}, {28, 28},
                art.Get("spriteIconCoin"));
  map->txSubTypePrice = ui_kit::Label(scene, "txSubTypePrice", map->imgSubTypePrice->gameObject, {16, 0},
                                      {60, 32}, ui_kit::kTextSize);
  // The keys pan the map; the menu takes them only when asked, and gives them back on Esc.
  engine::UiFocusScope* focus = ui_kit::Focus(menu, nullptr, {map->btnSubType});
  focus->onRequest = true;
  focus->onBack = [] { engine::UiFocus::Leave(); };
}

// The toast that tells of an achievement earned: its badge and name under
// the short message's line, clear of the HUD and of the robot.
void BuildToast(Scene& scene, const Art& art, PortraitLayout& portrait) {
  static_assert(art::kBadgeCount == Achievements::kCount);
  auto* mngr = scene.CreateObject("AchievementMngr")->AddComponent<AchievementMngr>();
  mngr->listSpriteBadge = art.Badges();
  engine::UiImage* bg =
      ui_kit::Image(scene, "goToast", nullptr, {640, 520}, {520, 68},
                    art.Has("spriteUiPanel") ? art.Get("spriteUiPanel") : nullptr, {0.5f, 1});
  bg->border = Art::kUiFrameBorder;
  bg->framePixel = 4;
  if (!bg->sprite) bg->color = {0.16f, 0.12f, 0.1f, 0.94f};
  mngr->goToast = bg->gameObject;
  mngr->imgToastBadge = ui_kit::Image(scene, "imgToastBadge", bg->gameObject, {-222, 0}, {48, 48}, nullptr);
  mngr->txToast = ui_kit::Label(scene, "txToast", bg->gameObject, {28, 0}, {440, 40}, ui_kit::kTextSize);
  mngr->txToast->align = engine::UiText::Align::Left;
  portrait.Add(bg->gameObject->GetComponent<engine::UiRect>(), {640, 480}, {0.5f, 1});
}

// The teleport-base menu: home or the last place left, then the five
// favourites, each with its price in teleport stones.
void BuildTeleportBase(Scene& scene, const Art& art, MenuMngr& menus, Roby& roby) {
  roby.btnTeleport->onClick = [&roby] { roby.BtnTeleportToHomeClick(); };
  menus.maTeleportBase = ui_kit::Panel(scene, "maTeleportBase", {560, 520}, true);
  SceneObject* p = menus.maTeleportBase->gameObject;
  ui_kit::Label(scene, "txTeleportTitle", p, {0, 216}, {480, 44}, ui_kit::kTextSize)->text = "Teleport";
  for (int i = 0; i < MenuMngr::kTeleportRows; ++i) {
    const float y = 166.0f - 60.0f * static_cast<float>(i);
    const std::string n = std::to_string(i);
    engine::UiButton* row = ui_kit::Button(scene, "btnTeleportBasePoint" + n, p, {-50, y}, {320, 56}, "?",
                                           [&roby, i] { roby.BtnTeleportBaseTeleportClick(i); });
    menus.listBtnTeleportBasePoint[static_cast<size_t>(i)] = row;
    menus.listTxTeleportBasePoint[static_cast<size_t>(i)] = ui_kit::CaptionOf(row);
    ui_kit::Image(scene, "imgTeleportPrice" + n, p, {150, y}, {36, 36}, art.Get("spriteTeleportStone"));
    engine::UiText* price =
        ui_kit::Label(scene, "txTeleportPrice" + n, p, {210, y}, {70, 40}, ui_kit::kTextSize);
    price->align = engine::UiText::Align::Left;
    menus.listTxTeleportPrice[static_cast<size_t>(i)] = price;
  }
  ui_kit::Focus(p, ui_kit::Button(scene, "btnTeleportBaseClose", p, {0, -212}, {200, 56}, "Close",
                                  [&roby] { roby.BtnTeleportBaseCloseClick(); }));
}

}  // namespace

void MineScene::Build(Scene& scene) {
  const Art& art = Art::Shared();
  BuildWorld(scene, art);

  SceneObject* camGo = scene.CreateObject("Main Camera");
  camGo->localPosition = {0.0f, -3.0f, -10.0f};
  engine::Camera* camera = camGo->AddComponent<engine::Camera>();
  camera->orthographicSize = options.freeCamera ? 5.0f : Cam::kZoomPlay;
  camera->artPixelsPerUnit = Art::kPixelsPerUnit;  // every picture pixel the same size on screen
  camera->minAspect = 16.0f / 9.0f;                // a phone held upright sees as far to the sides
  const std::uint32_t sky = Art::kSkyTopRgba;
  camera->background = {static_cast<float>(sky >> 24) / 255.0f,
                        static_cast<float>((sky >> 16) & 0xff) / 255.0f,
                        static_cast<float>((sky >> 8) & 0xff) / 255.0f, 1.0f};

  // Along the top edge, between the counters and the position: why saving
  // is not possible, or why the last save failed; hidden otherwise.
  SaveStatusLine::Add(scene, {640, 700}, {0.5f, 1});

  if (options.freeCamera) {
    // The world viewer: nothing but the terrain, panned by the arrow keys.
    camGo->AddComponent<MineCameraPan>();
    scene.CreateObject("GameMngr")->AddComponent<GameMngr>();
    return;
  }
  camGo->AddComponent<Cam>();
  BuildSoundMngr(scene);
  scene.CreateObject("OptionsMngr")->AddComponent<OptionsMngr>();

  SkyMngr* skyMngr = BuildSurface(scene, art);
  (void)skyMngr;
  // Input before the robot, so a key pressed for a frame moves it in that frame.
  InputMngr* input = scene.CreateObject("InputMngr")->AddComponent<InputMngr>();
  input->srCellSelected =
      WorldSprite(scene, "srCellSelected", nullptr, art.Get("spriteCellSelected"), "Selection", {})
          ->gameObject;
  Roby* roby = BuildRobot(scene, art);
  BuildStoneWobble(scene, art);

  MenuMngr* menus = scene.CreateObject("MenuMngr")->AddComponent<MenuMngr>();
  PortraitLayout* portrait = scene.CreateObject("PortraitLayout")->AddComponent<PortraitLayout>();
  menus->maCommon = BuildHud(scene, art, *roby, *portrait);
  menus->maGame = BuildButtonBar(scene, art, *roby, *input, *portrait);
  BuildDialogs(scene, *menus, *roby, *US::ins, *portrait);
  BuildTradeMenus(scene, art, *menus, *roby);
  RecordsPage* records = RecordsPage::Build(scene, art);
  BuildGameMenus(scene, *menus, *roby, *records);
  scene.CreateObject("ReeloAdsMngr")->AddComponent<ReeloAdsMngr>();
  scene.CreateObject("FlaglyMngr")->AddComponent<FlaglyMngr>();
  BuildMapMenu(scene, art, *roby, *menus->maCommon);
  BuildTeleportBase(scene, art, *menus, *roby);
  BuildToast(scene, art, *portrait);
  BuildSettingsPage(scene);

  BuildEffects(scene);
  BuildWorkLife(scene, art, *roby);

  // Last, so every manager has registered before the start order runs.
  scene.CreateObject("GameMngr")->AddComponent<GameMngr>();
}

}  // namespace underdig
