/*
 * Builds the records panel once and fills it each time it is shown. Build lays out the figures,
 * minerals, badges and close button and keeps their texts, images and sprites in arrays by index;
 * Show writes the same indices from a Records and copies the earned bits. Badge clicks read that
 * copy. Closing clears the shown flag, starts the slide out and then calls onClose.
 */
#include "scenes/records_page.h"

#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui.h"
#include "scenes/art.h"
#include "scenes/ui_kit.h"
#include "ui/menu_anim.h"
#include "world/records.h"

namespace underdig {

namespace {
using engine::SceneObject;
using engine::UiText;
using Anim = MenuAnim::MenuAnimTypes;

constexpr float kWidth = 780, kHeight = 520;
// Row i is centred at 172 - 23 * i: the first at 172, the twelfth at -81, above the minerals title
// at -112.
constexpr float kLineTop = 172, kLineStep = 23;
// Drawn at 16 screen pixels up to 720 lines and at 32 from 1080: the figures stay readable on a big screen.
constexpr float kLineText = 22;
constexpr int kBadgeColumns = 5;
// Badges 60 wide on a step of 68 leave 8 between them. The five columns run from 56 to 328, so
// their middle is 192, the x that the badge texts and the close button use.
constexpr float kBadgeSide = 60, kBadgeStep = 68, kBadgeLeft = 56, kBadgeTop = 158;

std::string Number(long long v) { return Records::NumberText(v); }

std::string Cells(int whole) { return Number(whole) + (whole == 1 ? " cell" : " cells"); }
}  // namespace

std::string RecordsPage::PlayTime(int seconds) { return Records::PlayTimeText(seconds); }

// The order here is the order on screen, as Show pairs entry i with row i. Depth gets a minus sign
// except at 0, so no "-0" appears; the bomb share of the chests is added only above 0, as in "7 (2
// by bomb)". The best sale is not taken from the Records but handed in.
std::array<std::pair<std::string, std::string>, RecordsPage::kLines> RecordsPage::Lines(const Records& r,
                                                                                        int iBestSale) {
  return {{
      {"Deepest row", r.iDeepestRow == 0 ? "0" : "-" + Number(r.iDeepestRow)},
      {"Time played", PlayTime(r.iSecondsPlayed)},
      {"Coins earned", Number(r.iCoinsEarned)},
      {"Coins spent", Number(r.iCoinsSpent)},
      {"Best sale", Number(iBestSale)},
      {"Driven", Cells(r.iCellsDriven)},
      {"Ridden in tubes", Cells(r.iTubeCells)},
      {"Fuel bought", Number(r.iFuelBought) + " lt"},
      {"Bombs set off", Number(r.iBombsSet)},
      {"Chests opened",
       Number(r.iChestsOpened) + (r.iChestsByBomb > 0 ? " (" + Number(r.iChestsByBomb) + " by bomb)" : "")},
      {"Teleports", Number(r.iTeleports)},
      {"Rescues", Number(r.iRescuesDry) + " dry, " + Number(r.iRescuesCrushed) + " crushed"},
  }};
}

RecordsPage* RecordsPage::Build(engine::Scene& scene, const Art& art) {
  MenuAnim* ma = ui_kit::Panel(scene, "maRecords", {kWidth, kHeight}, true);
  SceneObject* p = ma->gameObject;
  auto* page = p->AddComponent<RecordsPage>();
  page->maRecords = ma;
  page->txTitle = ui_kit::Label(scene, "txRecordsTitle", p, {0, 222}, {700, 44}, ui_kit::kTextSize);
  page->txTitle->color = {1.0f, 0.85f, 0.4f, 1};
  for (int i = 0; i < kLines; ++i) {
    const float y = kLineTop - kLineStep * static_cast<float>(i);
    const std::string n = std::to_string(i);
    UiText* label = ui_kit::Label(scene, "txRecordLabel" + n, p, {-280, y}, {170, 22}, kLineText);
    label->align = UiText::Align::Left;
    label->color = {0.85f, 0.8f, 0.7f, 1};
    // The two boxes meet at x -195, which is -280 + 85 for the label and -103 - 92 for the value,
    // so they fill the row without overlapping.
    UiText* value = ui_kit::Label(scene, "txRecordValue" + n, p, {-103, y}, {184, 22}, kLineText);
    value->align = UiText::Align::Right;
    page->listTxLabel[static_cast<size_t>(i)] = label;
    page->listTxValue[static_cast<size_t>(i)] = value;
  }
  // Minerals dug, nine across in two rows under the figures.
  const std::vector<const engine::Sprite*>& minerals = art.Minerals();
  page->unknown_ = art.Get("spriteMineralUnkown");
  for (int m = 0; m < CellInfo::MineralCount; ++m) {
    // Mineral 10 falls in column 1, row 1: x -312 and y -220, with the icon at -206 and the count
    // below it at -236.
    const float x = -352.0f + 40.0f * static_cast<float>(m % 9);
    const float y = -160.0f - 60.0f * static_cast<float>(m / 9);
    const std::string n = std::to_string(m);
    const auto k = static_cast<size_t>(m);
    // The art may hold fewer sprites than there are minerals; a missing one becomes null instead
    // of a read past the end.
    page->mineral_[k] = k < minerals.size() ? minerals[k] : nullptr;
    page->listImgMineral[k] =
        ui_kit::Image(scene, "imgRecordMineral" + n, p, {x, y + 14}, {32, 32}, page->unknown_);
    page->listTxMineral[k] =
        ui_kit::Label(scene, "txRecordMineral" + n, p, {x, y - 16}, {38, 22}, ui_kit::kSmallTextSize);
  }
  ui_kit::Label(scene, "txRecordMineralsTitle", p, {-192, -112}, {340, 24}, ui_kit::kSmallTextSize)->text =
      "Minerals dug";
  // Badges, five across, at the right.
  std::vector<engine::UiButton*> order;
  for (int i = 0; i < Achievements::kCount; ++i) {
    const auto k = static_cast<size_t>(i);
    // Badge 7 falls in column 2, row 1: x 56 + 136 = 192, y 158 - 68 = 90.
    const float x = kBadgeLeft + kBadgeStep * static_cast<float>(i % kBadgeColumns);
    const float y = kBadgeTop - kBadgeStep * static_cast<float>(i / kBadgeColumns);
    page->badge_[k] = k < art.Badges().size() ? art.Badges()[k] : nullptr;
    page->locked_[k] = k < art.LockedBadges().size() ? art.LockedBadges()[k] : nullptr;
    engine::UiButton* b = ui_kit::Button(scene, "btnBadge" + std::to_string(i), p, {x, y},
                                         {kBadgeSide, kBadgeSide}, "", [page, i] { page->BtnBadgeClick(i); });
    page->listImgBadge[k] = ui_kit::Image(scene, "imgBadge" + std::to_string(i), b->gameObject, {0, 0},
                                          {48, 48}, page->locked_[k]);
    page->listBtnBadge[k] = b;
    order.push_back(b);
  }
  // Under the badges, narrower than the panel's inside: where the font cannot
  // shrink with a small window the condition breaks onto a second line.
  page->txBadgeName = ui_kit::Label(scene, "txBadgeName", p, {192, -96}, {340, 28}, ui_kit::kSmallTextSize);
  page->txBadgeName->color = {1.0f, 0.85f, 0.4f, 1};
  page->txBadgeCondition =
      ui_kit::Label(scene, "txBadgeCondition", p, {192, -142}, {340, 56}, ui_kit::kSmallTextSize);
  page->btnClose = ui_kit::Button(scene, "btnRecordsClose", p, {192, -214}, {200, 56}, "Close",
                                  [page] { page->BtnCloseClick(); });
  order.insert(order.begin(), page->btnClose);
  ui_kit::Focus(p, page->btnClose, order);
  p->SetActive(false);
  return page;
}

void RecordsPage::Show(const std::string& title, const Records& r, int iBestSale) {
  if (txTitle) txTitle->text = title;
  const auto lines = Lines(r, iBestSale);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (listTxLabel[i]) listTxLabel[i]->text = lines[i].first;
    if (listTxValue[i]) listTxValue[i]->text = lines[i].second;
  }
  for (size_t m = 0; m < listImgMineral.size(); ++m) {
    const int n = r.listMineralsDug[m];
    // A mineral with none dug shows the unknown picture, with a dash below it instead of 0.
    if (listImgMineral[m]) listImgMineral[m]->sprite = n > 0 ? mineral_[m] : unknown_;
    if (listTxMineral[m]) listTxMineral[m]->text = n > 0 ? Number(n) : "-";
  }
  // Copied because badge clicks come after Show has returned, and no reference to r is kept.
  earned_ = r.iAchievements;
  int count = 0;
  for (int i = 0; i < Achievements::kCount; ++i) {
    const auto k = static_cast<size_t>(i);
    if (listImgBadge[k]) listImgBadge[k]->sprite = r.Earned(i) ? badge_[k] : locked_[k];
    count += r.Earned(i);
  }
  // Written on every Show, so the name and condition of a badge pressed last time do not linger.
  if (txBadgeName)
    txBadgeName->text = std::to_string(count) + " of " + std::to_string(Achievements::kCount) + " badges";
  if (txBadgeCondition) txBadgeCondition->text = "Press a badge to see it";
  shown_ = true;
  if (maRecords) maRecords->StartAnim(Anim::TopToCenter, nullptr, 0.4f);
}

void RecordsPage::Hide() {
  // Cleared at once, not at the end of the animation, so a second press on Close while the panel
  // slides out does nothing and onClose runs once per showing.
  shown_ = false;
  if (maRecords) maRecords->StartAnim(Anim::CenterToTop, nullptr, 0.4f);
}

bool RecordsPage::IsShown() const { return shown_; }

void RecordsPage::BtnBadgeClick(int i) {
  if (i < 0 || i >= Achievements::kCount) return;
  const Achievements::Achievement& a = Achievements::List()[static_cast<size_t>(i)];
  // The shift binds tighter than the &, so this tests bit i: with earned_ at 5, badges 0 and 2 are
  // earned and badge 1 is locked.
  const bool earned = i < 31 && (earned_ >> i & 1) != 0;
  if (txBadgeName) txBadgeName->text = std::string(a.name) + (earned ? " - earned" : " - locked");
  if (txBadgeCondition) txBadgeCondition->text = a.condition;
}

void RecordsPage::BtnCloseClick() {
  if (!IsShown()) return;
  Hide();
  if (onClose) onClose();
}

}  // namespace underdig
