/*
 * Builds the panels for trading, saving, pausing, quitting and the bank, and wires them up. The
 * builders make their widgets through ui_kit, store in MenuMngr the ones it has fields for, and
 * give the buttons small functions that call MenuMngr, Roby or another page when clicked. Those
 * functions hold references, so the objects passed in must live as long as the buttons. Positions
 * are measured from the parent's centre with y upward, and many are worked out to fit a row or
 * panel closely, so changing one size often means moving its neighbours.
 */
#include "scenes/mine_menus.h"

#include <string>

#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_focus.h"
#include "platform/engine/ui_row.h"
#include "robot/roby.h"
#include "scenes/art.h"
#include "scenes/key_hint.h"
#include "scenes/records_page.h"
#include "scenes/ui_kit.h"
#include "ui/menu_anim.h"
#include "ui/menu_mngr.h"
#include "ui/settings_mngr.h"
#include "world/options_mngr.h"
#include "world/us.h"

namespace underdig {

namespace {

using engine::Scene;
using engine::SceneObject;
using engine::UiText;
using engine::Vec2;

// The tallest panel that stays clear of the heads-up display at the top of a
// 720 reference pixel high window.
constexpr float kTallPanel = 520;

// A gold heading centred on the panel. The label is 700 wide whatever the panel's width, so a
// title that shares its row must be narrowed afterwards, as the pause menu does.
UiText* Title(Scene& scene, SceneObject* panel, const std::string& name, float y, const std::string& text) {
  UiText* t = ui_kit::Label(scene, name, panel, {0, y}, {700, 48}, ui_kit::kTextSize);
  t->text = text;
  t->color = {1.0f, 0.85f, 0.4f, 1};
  return t;
}

// A label whose text is left unset: the caller writes it at once, as Dialog does, or keeps the
// pointer so it can be written later.
UiText* Text(Scene& scene, SceneObject* parent, const std::string& name, Vec2 at, Vec2 size,
             UiText::Align align = UiText::Align::Center) {
  UiText* t = ui_kit::Label(scene, name, parent, at, size, ui_kit::kTextSize);
  t->align = align;
  return t;
}

void BuildGasStation(Scene& scene, MenuMngr& m, Roby& roby) {
  m.maGasStation = ui_kit::Panel(scene, "maGasStation", {720, 420}, true);
  SceneObject* p = m.maGasStation->gameObject;
  Title(scene, p, "txGasTitle", 150, "Gas Station");
  // One entry per offer. The two member pointers say which MenuMngr field receives the button and
  // which method its click runs; amount and price stand here only as caption text.
  struct Offer {
    const char* name;
    const char* caption;
    Vec2 at;
    engine::UiButton* MenuMngr::*field;
    void (MenuMngr::*buy)();
  } offers[] = {
      {"btnGas10", "10 lt : 4", {-165, 60}, &MenuMngr::btnGas10, &MenuMngr::BtnGasBuy10Click},
      {"btnGas50", "50 lt : 13", {165, 60}, &MenuMngr::btnGas50, &MenuMngr::BtnGasBuy50Click},
      {"btnGas200", "200 lt : 40", {-165, -40}, &MenuMngr::btnGas200, &MenuMngr::BtnGasBuy200Click},
      {"btnGas500", "500 lt : 180", {165, -40}, &MenuMngr::btnGas500, &MenuMngr::BtnGasBuy500Click},
  };
  // buy is copied into the click function because offers is local and gone once this function
  // returns. m can be captured by reference, since it names the caller's object.
  for (const Offer& o : offers)
    m.*o.field =
        ui_kit::Button(scene, o.name, p, o.at, {300, 76}, o.caption, [&m, buy = o.buy] { (m.*buy)(); });
  ui_kit::Focus(p, ui_kit::Button(scene, "btnGasStationClose", p, {0, -145}, {200, 64}, "Close",
                                  [&roby] { roby.BtnGasStationCloseClick(); }));
}

void BuildCargo(Scene& scene, const Art& art, MenuMngr& m, Roby& roby) {
  m.maCargo = ui_kit::Panel(scene, "maCargo", {780, kTallPanel}, true);
  SceneObject* p = m.maCargo->gameObject;
  Title(scene, p, "txCargoTitle", 215, "Cargo");
  // Set before the loop, which gives this picture to each mineral's image as its first one.
  m.spriteMineralUnkown = art.Get("spriteMineralUnkown");
  // Six across, three down, in mineral order.
  for (int i = 0; i < CellInfo::MineralCount; ++i) {
    // Column and row come from integer arithmetic, done before the cast. Mineral 8 is column 2,
    // row 1: x = -300 + 240 = -60 and y = 145 - 100 = 45. A fourth row would land at y = -155 and
    // run into the total and the buttons.
    const float x = -300.0f + 120.0f * static_cast<float>(i % 6);
    const float y = 145.0f - 100.0f * static_cast<float>(i / 6);
    const auto k = static_cast<size_t>(i);
    const std::string n = std::to_string(i);
    m.listImgMineral[k] =
        ui_kit::Image(scene, "imgMineral" + n, p, {x, y + 16}, {52, 52}, m.spriteMineralUnkown);
    m.listTxMineral[k] = ui_kit::Label(scene, "txMineral" + n, p, {x, y - 32}, {118, 36}, ui_kit::kTextSize);
  }
  // Clear of the hints over the buttons' top edges below it.
  m.txCargoPriceTotal = Text(scene, p, "txCargoPriceTotal", {0, -125}, {700, 36});
  const float row = -200;
  engine::UiButton* close = ui_kit::Button(scene, "btnCargoClose", p, {-290, row}, {150, 64}, "Close",
                                           [&roby] { roby.BtnCargoCloseClick(); });
  m.btnCargoSell = ui_kit::Button(scene, "btnCargoSell", p, {-125, row}, {150, 64}, "Sell",
                                  [&m] { m.BtnCargoSellClick(); });
  m.btnCargoWatch = ui_kit::Button(scene, "btnCargoWatch", p, {65, row}, {200, 64}, "Sell x2",
                                   [&roby] { roby.BtnCargoWatchVideoClick(); });
  // This field holds the scene object, not the button, so the UiButton is fetched from it again
  // for the focus list and the hints.
  m.goBtnCargoNext = ui_kit::Button(scene, "btnCargoNext", p, {265, row}, {170, 64}, "Shop >", [&m] {
                       m.BtnCargoNextClick();
                     })->gameObject;
  ui_kit::Focus(p, close,
                {m.btnCargoSell, m.btnCargoWatch, m.goBtnCargoNext->GetComponent<engine::UiButton>(), close});
  // The captions fill these buttons to the corner: the hints stand over their top edges.
  for (engine::UiButton* b :
       {close, m.btnCargoSell, m.btnCargoWatch, m.goBtnCargoNext->GetComponent<engine::UiButton>()})
    KeyHint::PlaceOn(b, KeyHint::Place::Above);
  const std::vector<const engine::Sprite*>& items = art.SubItems();
  struct Key {
    const char* go;
    const char* tx;
    float x;
    CellInfo::CellSubTypes item;
    SceneObject* MenuMngr::*goField;
    UiText* MenuMngr::*txField;
  } keys[] = {{"goCargoGoldKey", "txCargoGoldKey", 20, CellInfo::CellSubTypes::GoldKey,
               &MenuMngr::goCargoGoldKey, &MenuMngr::txCargoGoldKey},
              {"goCargoSilverKey", "txCargoSilverKey", 200, CellInfo::CellSubTypes::SilverKey,
               &MenuMngr::goCargoSilverKey, &MenuMngr::txCargoSilverKey}};
  for (const Key& k : keys) {
    // The key boxes share the buttons' row and overlap them: the gold key's box covers x -60 to
    // 100, while Sell x2 covers -35 to 165. Shown together they would cover each other. Icon and
    // count are children of the box, so goField stands for the whole of it.
    SceneObject* go = ui_kit::Rect(scene, k.go, p, {k.x, row}, {160, 64});
    // The sub type's number is the index into SubItems, so that list must follow the enum's order.
    // The range check leaves the icon without a picture when the list is too short.
    const auto item = static_cast<size_t>(k.item);
    ui_kit::Image(scene, std::string(k.go) + "Icon", go, {-40, 0}, {56, 56},
                  item < items.size() ? items[item] : nullptr);
    m.*k.txField = Text(scene, go, k.tx, {30, 0}, {80, 40}, UiText::Align::Left);
    m.*k.goField = go;
  }
}

void BuildStore(Scene& scene, const Art& art, MenuMngr& m, Roby& roby) {
  m.maStore_1 = ui_kit::Panel(scene, "maStore_1", {780, kTallPanel}, true);
  SceneObject* p = m.maStore_1->gameObject;
  Title(scene, p, "txStoreTitle", 215, "Upgrades");
  // Each row shows what it sells, a picture and a short name over the offer.
  struct Row {
    // Stem of the object names: Cargo gives imgStoreCargo, txStoreCargoName, txStoreCargoPrice and
    // btnStoreCargo.
    const char* name;
    const char* icon;
    const char* label;
    // Spelled out in full because these names do not follow one pattern: the Bombs row has
    // txStoreBombBuy, without the Inf ending.
    const char* infoName;
    UiText* MenuMngr::*info;
    UiText* MenuMngr::*price;
    engine::UiButton* MenuMngr::*button;
    // A std::function rather than a MenuMngr method pointer, because the Bombs row calls Roby.
    std::function<void()> buy;
  } rows[] = {
      {"Cargo", "spriteIconCargo", "Hold", "txStoreCargoInf", &MenuMngr::txStoreCargoInf,
       &MenuMngr::txStoreCargoPrice, &MenuMngr::btnCargoUpgrade, [&m] { m.BtnCargoUpgradeClick(); }},
      {"Drill", "spriteDrillEneabled", "Drill", "txStoreDrillInf", &MenuMngr::txStoreDrillInf,
       &MenuMngr::txStoreDrillPrice, &MenuMngr::btnDrillUpgrade, [&m] { m.BtnDrillUpgradeClick(); }},
      {"Fuel", "spriteIconFuel", "Fuel tank", "txStoreFuelInf", &MenuMngr::txStoreFuelInf,
       &MenuMngr::txStoreFuelPrice, &MenuMngr::btnFuelUpgrade, [&m] { m.BtnFuelUpgradeClick(); }},
      {"BombCapacity", "spriteIconBomb", "Bomb bag", "txStoreBombCapacityInf",
       &MenuMngr::txStoreBombCapacityInf, &MenuMngr::txStoreBombCapacityPrice, &MenuMngr::btnBombCapacity,
       [&m] { m.BtnStoreBombCapacityClick(); }},
      {"BombBuy", "spriteIconBomb", "Bombs", "txStoreBombBuy", &MenuMngr::txStoreBombBuy,
       &MenuMngr::txStoreBombBuyPrice, &MenuMngr::btnBombBuy, [&roby] { roby.BombBuyClick(); }},
  };
  // The five rows stand at 145, 75, 5, -65 and -135. The last Buy button ends at -165, only 8
  // above the bottom buttons' top edge at -173, so a sixth row needs a smaller step or another
  // layout.
  float y = 145;
  for (const Row& r : rows) {
    const std::string n = r.name;
    // Has is asked before Get, so a missing icon gives an image without a sprite and the rest of
    // the row is built as usual.
    ui_kit::Image(scene, "imgStore" + n, p, {-342, y}, {48, 48}, art.Has(r.icon) ? art.Get(r.icon) : nullptr);
    UiText* label =
        ui_kit::Label(scene, "txStore" + n + "Name", p, {-90, y + 20}, {440, 20}, ui_kit::kSmallTextSize);
    label->align = UiText::Align::Left;
    label->color = {1.0f, 0.85f, 0.4f, 1};
    label->text = r.label;
    // Across the row, name and offer cover x -310 to 130, the price 135 to 235 and the button 245
    // to 365. A wider text would run into the next column.
    m.*r.info = Text(scene, p, r.infoName, {-90, y - 10}, {440, 36}, UiText::Align::Left);
    m.*r.price = Text(scene, p, "txStore" + n + "Price", {185, y}, {100, 44}, UiText::Align::Right);
    m.*r.button = ui_kit::Button(scene, "btnStore" + n, p, {305, y}, {120, 60}, "Buy", r.buy);
    y -= 70;
  }
  engine::UiButton* prev = ui_kit::Button(scene, "btnStore_1Prev", p, {-150, -205}, {200, 64}, "< Cargo",
                                          [&m] { m.BtnStore_1PrevClick(); });
  ui_kit::Focus(p, ui_kit::Button(scene, "btnStore_1Close", p, {150, -205}, {200, 64}, "Close",
                                  [&roby] { roby.BtnStore_1CloseClick(); }));
  KeyHint::PlaceOn(prev, KeyHint::Place::Beside);  // the row above reaches over its top edge
  // Short and close together: the caption moves aside for the Enter hint.
  for (const Row& r : rows) KeyHint::PlaceOn(m.*r.button, KeyHint::Place::Shift);
}

// A dialog with a message and two buttons side by side. One that cannot be
// undone (cancelFirst) focuses Cancel first, so a stray Enter does no harm.
MenuAnim* Dialog(Scene& scene, const std::string& name, const std::string& message, const std::string& okName,
                 const std::string& ok, std::function<void()> onOk, const std::string& cancelName,
                 std::function<void()> onCancel, bool cancelFirst = false) {
  MenuAnim* d = ui_kit::Panel(scene, name, {680, 320}, true);
  SceneObject* p = d->gameObject;
  // The Text suffix is relied on: BuildGameMenus finds the quit message by the name
  // maQuitConfirmText.
  Text(scene, p, name + "Text", {0, 50}, {600, 150})->text = message;
  ui_kit::Button(scene, okName, p, {-130, -100}, {220, 64}, ok, std::move(onOk));
  engine::UiButton* cancel =
      ui_kit::Button(scene, cancelName, p, {130, -100}, {220, 64}, "Cancel", std::move(onCancel));
  // An empty list leaves the first focus to ui_kit's own choice. Both arms name the vector type
  // because a bare brace list cannot stand in a conditional expression.
  ui_kit::Focus(p, cancel,
                cancelFirst ? std::vector<engine::UiButton*>{cancel} : std::vector<engine::UiButton*>{});
  return d;
}

}  // namespace

void BuildTradeMenus(Scene& scene, const Art& art, MenuMngr& menus, Roby& roby) {
  BuildGasStation(scene, menus, roby);
  BuildCargo(scene, art, menus, roby);
  BuildStore(scene, art, menus, roby);
}

// The records page must already be built, as its onClose is set here, replacing any handler it
// had.
void BuildGameMenus(Scene& scene, MenuMngr& m, Roby& roby, RecordsPage& records) {
  m.maSaveGame = Dialog(
      scene, "maSaveGame", "Save the game?", "btnMenuSaveOk", "Save", [&roby] { roby.BtnMenuSaveOk(); },
      "btnMenuSaveCancel", [&roby] { roby.BtnMenuSaveCancel(); });
  m.maQuitConfirm = Dialog(
      scene, "maQuitConfirm", "Quit to the slot menu?\nWhat is not saved is lost.", "btnQuitConfirmOk",
      "Quit", [&roby] { roby.BtnQuitConfirmOkClick(); }, "btnQuitConfirmCancel",
      [&roby] { roby.BtnQuitConfirmCancelClick(); }, true);
  // Dialog returns only the panel, so its message label is looked up by name. The result is used
  // unchecked: the name must match what Dialog built.
  m.txQuitConfirm = m.maQuitConfirm->gameObject->FindChild("maQuitConfirmText")->GetComponent<UiText>();
  // Keeps the wording as built, apart from whatever the label is made to show later. Dialog has
  // already set the text by now.
  m.sQuitConfirm = m.txQuitConfirm->text;

  m.maBank = ui_kit::Panel(scene, "maBank", {680, 340}, true);
  SceneObject* bank = m.maBank->gameObject;
  Title(scene, bank, "txBankTitle", 120, "Bank");
  m.txBankInfo = Text(scene, bank, "txBankInfo", {0, 30}, {620, 100});
  // While the offer waits Cancel hides, and OK (which then only closes) stands alone in the middle.
  SceneObject* bankRow = ui_kit::Rect(scene, "goBankRow", bank, {0, -105}, {480, 64});
  auto* bankLayout = bankRow->AddComponent<engine::UiRow>();
  // Two buttons of 220 and this gap fill the row's 480 exactly, which agrees with the positions
  // given below (centres 260 apart).
  bankLayout->gap = 40;
  // Keeps OK at its usual width when it is alone; without a limit it could take the whole row, as
  // Records does in the pause menu.
  bankLayout->maxWidth = 220;
  m.btnBankOk = ui_kit::Button(scene, "btnBankOk", bankRow, {-130, 0}, {220, 64}, "OK",
                               [&roby] { roby.BtnBankOkClick(); });
  m.btnBankCancel = ui_kit::Button(scene, "btnBankCancel", bankRow, {130, 0}, {220, 64}, "Cancel",
                                   [&roby] { roby.BtnBankCancelClick(); });
  // While Cancel hides (the offer waits), Esc still closes the bank.
  ui_kit::Focus(bank, m.btnBankCancel)->onBack = [&roby] { roby.BtnBankCancelClick(); };

  m.maPause = ui_kit::Panel(scene, "maPause", {520, 500}, true);
  SceneObject* pause = m.maPause->gameObject;
  // The title shares its row with the way to the settings page.
  UiText* pauseTitle = Title(scene, pause, "txPauseTitle", 196, "Paused");
  // Narrowed from the 700 that Title gives, the heading covers x -230 to -40. Settings begins at
  // 30, which leaves 70 between them for the key hint.
  pauseTitle->gameObject->GetComponent<engine::UiRect>()->center = {-135, 196};
  pauseTitle->gameObject->GetComponent<engine::UiRect>()->size = {190, 48};
  engine::UiButton* settings =
      ui_kit::Button(scene, "btnPauseSettings", pause, {130, 196}, {200, 52}, "Settings", [pause] {
        // Looked up at the click, not while building, since the scene builds its settings page
        // after these menus. pause is captured by value because it is a local pointer.
        if (SettingsMngr::ins) SettingsMngr::ins->ShowSettings(pause);
      });
  // From here down the buttons step by 76, a height of 64 plus a gap of 12: 116, 40, -36, -112,
  // -188. The last ends at -220, inside the panel's lower edge at -250.
  engine::UiButton* resume = ui_kit::Button(scene, "btnPauseMenuResume", pause, {0, 116}, {380, 64}, "Resume",
                                            [&roby] { roby.BtnPauseMenuResumeClick(); });
  // Only the caption is kept, as the handle for changing the wording; "Music On" is just the text
  // it starts with.
  m.txMusic = ui_kit::CaptionOf(
      ui_kit::Button(scene, "btnMusic", pause, {0, 40}, {380, 64}, "Music On", [&m] { m.BtnMusicClick(); }));
  m.txSoundFx = ui_kit::CaptionOf(ui_kit::Button(scene, "btnSoundFx", pause, {0, -36}, {380, 64},
                                                 "Sound FX On", [&m] { m.BtnSoundFxClick(); }));
  // Records and the sibling game share a row; without a store page to open
  // the sibling game's button hides and Records takes the whole row.
  SceneObject* row = ui_kit::Rect(scene, "goPauseRow", pause, {0, -112}, {380, 64});
  // Two buttons of 186 and this gap make up the row's 380. No maxWidth is set, so a button left
  // alone can spread over all of it.
  row->AddComponent<engine::UiRow>()->gap = 8;
  // The game's records over the pause menu, which comes back when they close.
  engine::UiButton* showRecords =
      ui_kit::Button(scene, "btnPauseRecords", row, {-97, 0}, {186, 64}, "Records", [&m, &roby, &records] {
        // Opening records does not change the robot's state here, so the state alone would let a
        // second click through while the panel is still sliding away; IsShown stops that. US::ins
        // supplies the lists and must exist.
        if (roby.robyState != Roby::RobyStates::MenuPause || records.IsShown() || !US::ins) return;
        if (m.maPause) m.maPause->StartAnim(MenuAnim::MenuAnimTypes::CenterToBottom, nullptr, 0.4f);
        records.Show("Records", US::ins->records, US::ins->iBestSale);
      });
  // The counterpart of the click above: the same 0.4 duration with the opposite movement. It runs
  // long after this function returns, so it captures m, the caller's object, and nothing local.
  records.onClose = [&m] {
    if (m.maPause) m.maPause->StartAnim(MenuAnim::MenuAnimTypes::BottomToCenter, nullptr, 0.4f);
  };
  m.btnDownloadBrimvale = ui_kit::Button(scene, "btnDownloadBrimvale", row, {97, 0}, {186, 64}, "More Games",
                                         [&m] { m.BtnDownloadBrimvale(); });
  engine::UiButton* quit = ui_kit::Button(scene, "btnPauseMenuQuit", pause, {0, -188}, {380, 64}, "Quit",
                                          [&roby] { roby.BtnPauseMenuQuitClick(); });
  // The pause key closes the menu it opened, as Resume does.
  ui_kit::Focus(pause, resume, {resume})->backKey = [] {
    // Asks for the action, not a fixed key, so it follows whatever key or controller button
    // OptionsMngr holds for Pause.
    return OptionsMngr::IsPressed(OptionsMngr::Actions::Pause);
  };
  // "Settings" fills its short button: its Enter hint stands beside it, between it and the title.
  KeyHint::PlaceOn(settings, KeyHint::Place::Beside);
  // These three lead to something shown over the pause menu, so the focus needs a way back to
  // them. A new button that opens a page from here belongs in this list; Resume and the sound
  // switches open nothing and stay out.
  for (engine::UiButton* opener : {settings, showRecords, quit}) ui_kit::ReturnFocus(opener, pause);
}

}  // namespace underdig
