/*
 * Builds the start screen in one pass: first the managers, then the view of the surface with
 * camera, sky, ground, buildings and robot, and last the menu with its pages and notices. The
 * menu's behaviour lives in MenuWelcome; here its fields are filled with the controls made and the
 * buttons' handlers are pointed back at it. Handlers keep plain pointers to menu, records and
 * settings, so these have to live as long as the buttons do.
 */
#include "scenes/welcome_scene.h"

#include <string>

#include "game/menu_welcome.h"
#include "platform/engine/camera.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/engine/ui.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "scenes/art.h"
#include "scenes/records_page.h"
#include "scenes/save_status_line.h"
#include "scenes/settings_page.h"
#include "scenes/sound_setup.h"
#include "scenes/ui_kit.h"
#include "scenes/underground_backdrop.h"
#include "ui/settings_mngr.h"
#include "world/options_mngr.h"
#include "world/records.h"
#include "world/us.h"

namespace underdig {

namespace {
using engine::SceneObject;

void AddSprite(engine::Scene& scene, const std::string& name, const engine::Sprite* sprite, const char* layer,
               engine::Vec3 at) {
  SceneObject* o = scene.CreateObject(name);
  o->localPosition = at;
  auto* sr = o->AddComponent<engine::SpriteRenderer>();
  sr->sprite = sprite;
  sr->sortingLayerName = layer;
}
}  // namespace

void WelcomeScene::Build(engine::Scene& scene) {
  const Art& art = Art::Shared();
  scene.CreateObject("US")->AddComponent<US>();
  BuildSoundMngr(scene);
  scene.CreateObject("OptionsMngr")->AddComponent<OptionsMngr>();

  // The surface the game starts on, with the robot at the teleport base.
  SceneObject* camGo = scene.CreateObject("Main Camera");
  camGo->localPosition = {0, 1.6f, -10};
  auto* cam = camGo->AddComponent<engine::Camera>();
  cam->orthographicSize = 3.2f;
  // The colour is packed with red in the top byte, then green and blue. A value of 0x336699ff
  // would give 0.2, 0.4 and 0.6; the lowest byte is ignored and alpha is set to 1.
  const std::uint32_t sky = Art::kSkyTopRgba;
  cam->background = {static_cast<float>(sky >> 24) / 255.0f, static_cast<float>((sky >> 16) & 0xff) / 255.0f,
                     static_cast<float>((sky >> 8) & 0xff) / 255.0f, 1.0f};
  // Three copies side by side, one sky width apart, so the sky runs on to the left and right of
  // the middle one.
  for (int i = -1; i <= 1; ++i)
    AddSprite(scene, "sky" + std::to_string(i), art.Get("spriteSky"), "Sky", {i * Art::kSkyWidth, 0, 0});
  auto* ground = scene.CreateObject("Backdrop")->AddComponent<UndergroundBackdrop>();
  ground->grass = art.Get("spriteGrass");
  // Plain dirt stands in for the unknown ground on this screen.
  ground->unknown = art.Get("spriteDirt_0");
  for (const Art::Building& b : Art::kBuildings)
    AddSprite(scene, b.name, art.Get(b.name), "Surface", {b.CenterX(), Art::kGroundY, 0});
  // front() needs at least one frame, so without any the robot is left out.
  if (!art.RobotDriveSide().empty())
    AddSprite(scene, "Roby", art.RobotDriveSide().front(), "Robot", {0, Art::kGroundY, 0});

  engine::UiText* title = ui_kit::WorldLabel(scene, "txTitle", nullptr, {640, 650}, {700, 80}, 64, {0.5f, 1});
  title->text = "Underdig";
  title->bold = true;

  auto* menu = scene.CreateObject("MenuWelcome")->AddComponent<MenuWelcome>();
  menu->maSlot = ui_kit::Panel(scene, "maSlot", {720, 500}, true);
  SceneObject* slots = menu->maSlot->gameObject;
  // Pointers to the menu's three caption fields, so that the loop below can fill them by index.
  engine::UiText** captions[] = {&menu->txSlot0, &menu->txSlot1, &menu->txSlot2};
  // A card per slot: the slot's button with its caption, second line and
  // band picture, and beside it the button of its records.
  for (const Art::BandLooks& b : art.Bands())
    menu->listSpriteBand.push_back(b.soil.empty() ? nullptr : b.soil.front());
  const engine::Sprite* recordsIcon = art.Badges().empty() ? nullptr : art.Badges().front();
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    // Rows sit at 160, 45 and -70; at 100 high they leave gaps of 15. Across, the slot button
    // spans -340 to 220 and the records button 240 to 340, inside the panel's 720.
    const float y = 160.0f - 115.0f * static_cast<float>(i);
    // i is captured by value, so each button keeps its own slot number after the loop has moved
    // on.
    engine::UiButton* b = ui_kit::Button(scene, "btnSlot" + n, slots, {-60, y}, {560, 100}, "",
                                         [menu, i] { menu->BtnSlotClick(i); });
    *captions[i] = ui_kit::CaptionOf(b);
    (*captions[i])->fontSize = 32;
    // Right of the corner where the focused button's key hint ("Enter") shows.
    menu->listImgSlotBand[static_cast<size_t>(i)] =
        ui_kit::Image(scene, "imgSlotBand" + n, b->gameObject, {-180, 0}, {64, 64}, nullptr);
    engine::UiText* info = ui_kit::Label(scene, "txSlotInfo" + n, b->gameObject, {40, -20}, {440, 28}, 22);
    info->color = ui_kit::kDarkText;
    menu->listTxSlotInfo[static_cast<size_t>(i)] = info;
    menu->listBtnSlotRecords[static_cast<size_t>(i)] =
        ui_kit::IconButton(scene, "btnSlotRecords" + n, slots, {290, y}, 100, recordsIcon,
                           [menu, i] { menu->BtnSlotRecordsClick(i); });
  }
  RecordsPage* records = RecordsPage::Build(scene, art);
  // Without a settings store nothing is shown. Slots count from 0 but are titled from 1, while the
  // figures are looked up by gameId: game 3 reads its best sale from "g_3_iBestSale", or 0 when
  // there is none.
  menu->onShowRecords = [records](int slot, int gameId) {
    SettingsStore* store = Services::settings;
    if (!store) return;
    records->Show("Slot " + std::to_string(slot + 1) + " - Records", Records::Load(*store, gameId),
                  store->GetInt("g_" + std::to_string(gameId) + "_iBestSale", 0));
  };
  // The way back: closing the page tells the menu, so the two are linked in both directions.
  records->onClose = [menu] { menu->RecordsClosed(); };

  SettingsMngr* settings = BuildSettingsPage(scene);
  engine::UiButton* showSettings =
      ui_kit::Button(scene, "btnSettings", slots, {0, -190}, {300, 56}, "Settings",
                     [settings, slots] { settings->ShowSettings(slots); });
  // Comes after all seven buttons of the panel have their handlers, as Focus gives hints only to
  // those it finds. There is no back button, since this is the first menu.
  ui_kit::Focus(slots, nullptr);
  // Wraps the handler set just above, so that closing the settings brings the focus back to this
  // button.
  ui_kit::ReturnFocus(showSettings, slots);

  menu->maLoading = ui_kit::Panel(scene, "maLoading", {480, 160}, true);
  ui_kit::Label(scene, "txLoading", menu->maLoading->gameObject, {0, 0}, {440, 80}, 40)->text = "Loading...";

  // Why saving is not possible (a data folder that cannot be written), before a slot is chosen.
  SaveStatusLine::Add(scene, {640, 40}, {0.5f, 0});

  // In front of the slots, at a start that found the saved games' file unusable.
  menu->maStoreNotice = ui_kit::Panel(scene, "maStoreNotice", {1000, 470}, true);
  SceneObject* notice = menu->maStoreNotice->gameObject;
  ui_kit::Label(scene, "txStoreNoticeTitle", notice, {0, 190}, {940, 44}, ui_kit::kTextSize)->text =
      "Saved games";
  // Left without text here; the menu holds the pointer through which it can be filled.
  menu->txStoreNotice = ui_kit::Label(scene, "txStoreNotice", notice, {0, 20}, {960, 300}, ui_kit::kTextSize);
  ui_kit::Button(scene, "btnShowInfOk", notice, {0, -180}, {200, 64}, "OK",
                 [menu] { menu->BtnStoreNoticeOkClick(); });

  // Anchored to the bottom right corner of the window, as y runs upwards.
  menu->txVersion = ui_kit::WorldLabel(scene, "txVersion", nullptr, {1180, 24}, {180, 32}, 18, {1, 0});
}

}  // namespace underdig
