#include "autoplay/bot.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <sstream>
#include <type_traits>
#include <utility>

#include "autoplay/state_hash.h"
#include "game/game_mngr.h"
#include "platform/engine/camera.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_focus.h"
#include "platform/engine/ui_rect.h"
#include "platform/headless/headless_host.h"
#include "platform/input.h"
#include "platform/save_status.h"
#include "platform/save_transaction.h"
#include "robot/roby.h"
#include "ui/input_mngr.h"
#include "ui/map_mngr.h"
#include "ui/menu_anim.h"
#include "ui/menu_mngr.h"
#include "world/cargo.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/options_mngr.h"
#include "world/parcel.h"
#include "world/parcel_mngr.h"
#include "world/us.h"

namespace underdig {

namespace {

using States = Roby::RobyStates;

// Where the robot stops to use a building: the middle of its stretch.
constexpr float kGasX = -9, kStoreX = -4, kBaseX = 0, kBankX = 4, kHomeX = 8.5f;

// The game scene's start order has run: its world is made and play is on.
bool Started() { return GameMngr::ins && GameMngr::ins->gameState == GameMngr::GameStates::Game; }

bool IsUnderground(States s) {
  return s == States::Ready || (s >= States::DigLeft && s <= States::MineDriveTop);
}

// Up, or coming in; one sliding out is as good as gone.
bool Shown(const MenuAnim* m) {
  return m && m->gameObject && m->gameObject->ActiveInHierarchy() &&
         (!m->bAnimating || m->bGameObjectActiveOnAnimEnd);
}

// A menu or dialog of the game screen is up (or still sliding).
bool AnyPanelShown() {
  const MenuMngr* m = MenuMngr::ins;
  if (!m) return false;
  for (const MenuAnim* a : {m->maSaveGame, m->maInformation, m->maGasStation, m->maBank, m->maPause,
                            m->maQuitConfirm, m->maTeleportBase, m->maCargo, m->maStore_1})
    if (Shown(a)) return true;
  return false;
}

bool AnyPanelSliding() {
  const MenuMngr* m = MenuMngr::ins;
  if (!m) return false;
  for (const MenuAnim* a : {m->maSaveGame, m->maInformation, m->maGasStation, m->maBank, m->maPause,
                            m->maQuitConfirm, m->maTeleportBase, m->maCargo, m->maStore_1})
    if (a && a->bAnimating) return true;
  return false;
}

// A panel is on screen at all, sliding out too.
bool AnyPanelActive() {
  const MenuMngr* m = MenuMngr::ins;
  if (!m) return false;
  for (const MenuAnim* a : {m->maSaveGame, m->maInformation, m->maGasStation, m->maBank, m->maPause,
                            m->maQuitConfirm, m->maTeleportBase, m->maCargo, m->maStore_1})
    if (a && a->gameObject && a->gameObject->ActiveInHierarchy()) return true;
  return false;
}

std::string Where() {
  if (!Roby::ins) return "";
  char buf[96];
  std::snprintf(buf, sizeof buf, " (robot state %d at cell %d,%d)", static_cast<int>(Roby::ins->robyState),
                Roby::ins->iCurX, Roby::ins->iCurY);
  return buf;
}

}  // namespace

std::string Bot::Counts::Text() const {
  char buf[512];
  std::snprintf(
      buf, sizeof buf,
      "%lld frames, %d games, %d cells entered, %d sales, %d refuels, %d upgrades, %d bombs bought, "
      "%d set off, %d tubes, %d favourites, %d teleports, %d saves (%d checked after a reload), "
      "%d reloads, %d rescues, %d failed saves",
      static_cast<long long>(frames), games, digs, sales, refuels, upgrades, bombsBought, bombsSet, tubes,
      favourites, teleports, saves, savesChecked, reloads, rescues, failedSaves);
  return buf;
}

Bot::Bot(HeadlessHost& host, std::uint64_t seed, bool tour) : host_(host), rng_(seed), tour_(tour) {
  slot_ = Roll(3);
  host_.afterStep = [this] { AfterFrame(); };
}

Bot::~Bot() { host_.afterStep = nullptr; }

bool Bot::Usable(const std::string& name) const {
  const engine::SceneObject* o = host_.Find(name);
  if (!o || !o->ActiveInHierarchy()) return false;
  auto* b = o->GetComponent<engine::UiButton>();
  const engine::Scene* scene = engine::SceneManager::Current();
  if (!b || !b->enabled || !b->interactable || !scene || !o->GetComponent<engine::UiRect>()) return false;
  // What a finger on the button's middle would press: nothing above it.
  return engine::UiButtonAt(*scene, host_.CenterOf(name)) == b;
}

bool Bot::Press(const std::string& name) {
  const bool usable = Usable(name);
  if (Tracing())
    std::fprintf(stderr, "t=%.3f press %s%s\n", time_, name.c_str(), usable ? "" : " (not usable)");
  if (!usable) return false;
  host_.SetAxes(0, 0);
  if (focusOnly_) return PressByKeys(name);
  const bool clicked = host_.ClickButton(name);
  // The hand leaves the button: resting on a control, the pointer keeps the
  // keys from steering (so that an arrow button held with the mouse wins).
  host_.PointerMove({640, 400});
  return clicked;
}

bool Bot::PressByKeys(const std::string& name) {
  engine::SceneObject* o = host_.Find(name);
  auto* target = o ? o->GetComponent<engine::UiButton>() : nullptr;
  if (!target) return false;
  // A button of the game screen: its action's key.
  if (InputMngr* input = InputMngr::ins)
    for (int i = 0; i < OptionsMngr::kActionCount; ++i)
      if (input->listBtnAction[static_cast<size_t>(i)] == target) {
        host_.TapKey(OptionsMngr::KeyOf(static_cast<OptionsMngr::Actions>(i)));
        return true;
      }
  // The map menu takes the keys when asked.
  if (MapMngr::ins && MapMngr::ins->goMenuMap && !engine::UiFocus::Scope()) {
    for (const engine::SceneObject* p = o; p; p = p->Parent())
      if (p == MapMngr::ins->goMenuMap) {
        host_.TapKey(OptionsMngr::KeyOf(OptionsMngr::Actions::MapMenu));
        break;
      }
  }
  // A panel's button: walk the focus there with the arrows, then Enter.
  for (int step = 0; step < 24 && engine::UiFocus::Focused() != target; ++step) {
    const engine::UiButton* at = engine::UiFocus::Focused();
    if (!at) {
      host_.Step();
      continue;
    }
    const engine::Vec2 from = at->gameObject->GetComponent<engine::UiRect>()->ScreenPosition();
    const engine::Vec2 to = o->GetComponent<engine::UiRect>()->ScreenPosition();
    const float dx = to.x - from.x, dy = to.y - from.y;
    // The longer way first; the other when that way leads nowhere.
    const bool across = (std::fabs(dx) > std::fabs(dy)) != (step % 3 == 2);
    const Key key = across ? (dx > 0 ? Key::Right : Key::Left) : (dy > 0 ? Key::Up : Key::Down);
    host_.TapKey(key);
  }
  if (engine::UiFocus::Focused() != target) return false;
  host_.TapKey(Key::Enter);
  return true;
}

void Bot::WaitUntilUsable(const std::string& name) {
  // As a player waits for a menu to slide in, a second at most.
  for (int i = 0; i < 60 && problem_.empty() && (!Usable(name) || AnyPanelSliding()); ++i) host_.Step();
  Wait(2);
}

void Bot::LogSave(const std::string& line) {
  if (saveLog_.empty()) return;
  // Appended and flushed line by line, so a kill leaves every line whole.
  const int fd = ::open(saveLog_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  const std::string text = line + "\n";
  (void)!::write(fd, text.data(), text.size());
  ::fsync(fd);
  ::close(fd);
}

void Bot::Wait(int frames) {
  for (int i = 0; i < frames && problem_.empty(); ++i) host_.Step();
}

void Bot::Check(bool ok, const std::string& what) {
  if (ok || !problem_.empty()) return;
  char at[64];
  std::snprintf(at, sizeof at, "at %.2f s of play: ", time_);
  problem_ = at + what + Where();
}

std::vector<std::string> Bot::AcceptedSaves(const std::string& logText) {
  std::vector<std::string> accepted;
  std::istringstream in(logText);
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("saved ")) {
      accepted = {line.substr(6)};
    } else if (line.starts_with("saving ") && !accepted.empty()) {
      // Decided: from here it lands whole, now or at the next start, or not
      // at all; a failure after the journal is finished at the next start.
      accepted.push_back(line.substr(7));
    }
  }
  return accepted;
}

void Bot::AfterFrame() {
  ++counts_.frames;
  if (killAtFrame > 0 && counts_.frames == killAtFrame) ::raise(SIGKILL);
  time_ += HeadlessHost::kFrame;
  const engine::Scene* scene = engine::SceneManager::Current();
  const bool inMine = scene && Roby::ins && US::ins && ParcelMngr::ins && Started();
  if (!inMine) {
    wasInMine_ = false;
    return;
  }
  if (!wasInMine_) {
    ++counts_.games;
    mineFrames_ = 0;
    lastRecords_.clear();
  }
  wasInMine_ = true;
  // The frame the start order ends in is not checked: the state after it is the first to hold.
  if (++mineFrames_ < 2) return;
  const US& us = *US::ins;
  const Roby& roby = *Roby::ins;
  CheckRecords(us, roby);
  Check(us.iCoinCount >= 0, "coins below 0: " + std::to_string(us.iCoinCount));
  if (roby.cargo) {
    const int cap = roby.cargo->GetContentCapacity();
    Check(roby.cargo->iContentCount >= 0 && roby.cargo->iContentCount <= cap,
          "cargo " + std::to_string(roby.cargo->iContentCount) + " outside 0.." + std::to_string(cap));
    for (int n : roby.cargo->listMinerals) Check(n >= 0, "a mineral count below 0");
  }
  Check(std::isfinite(us.fFuelRem) && us.fFuelRem >= 0 && us.fFuelRem <= us.GetFuelCapacity() + 1e-3f,
        "fuel " + std::to_string(us.fFuelRem) + " outside the tank");
  const ParcelMngr& pm = *ParcelMngr::ins;
  // The window follows the camera in the map view; elsewhere the robot.
  if (roby.robyState != States::Map && roby.iCurY <= 0) {
    const Cell* c = pm.GetCell(roby.iCurX, roby.iCurY);
    Check(c != nullptr, "the robot's cell is outside the parcel window");
    if (c && c->cellInfo && !roby.bRescueAfterUpdate)
      Check(!c->cellInfo->IsStone(), "the robot is inside stone");
  }
  if (roby.gameObject) {
    const auto p = roby.gameObject->localPosition;
    Check(std::isfinite(p.x) && std::isfinite(p.y) && p.y <= roby.fGroundY + 0.5f,
          "the robot is above the surface or nowhere: y " + std::to_string(p.y));
    Check(std::fabs(p.x - static_cast<float>(roby.iCurX)) <= 1.01f &&
              (roby.iCurY == 1 || std::fabs(p.y - static_cast<float>(roby.iCurY)) <= 1.01f),
          "the robot's cell is not where it stands");
  }
  for (const Parcel* p : pm.LiveParcels()) {
    if (!p) continue;
    for (int i = 0; i < p->Width(); ++i) {
      for (int j = 0; j < p->Height(); ++j) {
        const int wx = p->GetWorldX(i), wy = p->GetWorldY(j);
        const Cell* c = p->GetCell(wx, wy);
        const bool ok = c && c->iCellX == wx && c->iCellY == wy &&
                        c->cellInfo == &p->listCellInfo[static_cast<size_t>(i)][static_cast<size_t>(j)];
        if (!ok) {
          Check(false, "the live cell " + std::to_string(wx) + "," + std::to_string(wy) +
                           " does not show its parcel's record");
          return;
        }
      }
    }
  }
  // Paused with nothing open that pauses: the game would stand still for good.
  const bool reason = !IsUnderground(roby.robyState) && roby.robyState != States::Ground;
  const bool video = host_.Find("btnAdSkip") && host_.IsShown("btnAdSkip");
  const bool open =
      reason || roby.bRescueAfterUpdate || AnyPanelShown() || video || host_.IsShown("goMenuMap");
  if (GameMngr::ins && GameMngr::ins->bPaused && !open) {
    if (pausedNoButtonSince_ < 0) pausedNoButtonSince_ = time_;
    Check(time_ - pausedNoButtonSince_ < 0.5, "paused with no menu open");
  } else {
    pausedNoButtonSince_ = -1;
  }
  if (roby.bRescueAfterUpdate && !lastRescue_) ++counts_.rescues;
  lastRescue_ = roby.bRescueAfterUpdate;
  if (roby.iCurX != lastX_ || roby.iCurY != lastY_) {
    if (roby.iCurY <= 0) ++counts_.digs;
    lastX_ = roby.iCurX;
    lastY_ = roby.iCurY;
    sameCellSince_ = time_;
  }
}

void Bot::CheckRecords(const US& us, const Roby& roby) {
  // Each record with the part of a unit kept beside it, as one figure.
  std::vector<std::pair<std::string, double>> now;
  Records::ForEach(us.records, [&now](const std::string& name, const auto& v) {
    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>) {
      if (!now.empty()) now.back().second += static_cast<double>(v);
    } else {
      now.emplace_back(name, static_cast<double>(v));
    }
  });
  if (lastRecords_.empty()) {
    // As the game was loaded: what was saved is where this game's records stand.
    deepestSeen_ = us.records.iDeepestRow;
    lastAchievements_ = us.records.iAchievements;
  }
  for (size_t i = 0; i < lastRecords_.size() && i < now.size(); ++i) {
    // The time since the last rescue starts again at a rescue; it is no record.
    if (now[i].first == "iSecondsSinceRescue") continue;
    Check(now[i].second >= lastRecords_[i].second, "the record " + now[i].first + " went down from " +
                                                       std::to_string(lastRecords_[i].second) + " to " +
                                                       std::to_string(now[i].second));
  }
  Check((lastAchievements_ & ~us.records.iAchievements) == 0, "an achievement was taken back");
  lastRecords_ = std::move(now);
  lastAchievements_ = us.records.iAchievements;
  deepestSeen_ = std::max(deepestSeen_, -roby.iCurY);
  Check(us.records.iDeepestRow == deepestSeen_,
        "the deepest row record " + std::to_string(us.records.iDeepestRow) +
            " is not the deepest row reached, " + std::to_string(deepestSeen_));
}

bool Bot::Tracing() const {
  // UNDERDIG_BOT_TRACE=<seconds>: every frame and press from then on, to
  // standard error, for a look at what led to a problem.
  static const char* from = std::getenv("UNDERDIG_BOT_TRACE");
  return from && time_ >= std::atof(from);
}

void Bot::TraceFrame() const {
  if (!Roby::ins || !ParcelMngr::ins || !US::ins) return;
  const Roby& r = *Roby::ins;
  std::string column;
  for (int dy = 2; dy >= -2; --dy) {
    const Cell* c = ParcelMngr::ins->GetCell(r.iCurX, r.iCurY + dy);
    column += c && c->cellInfo ? std::to_string(static_cast<int>(c->cellInfo->GetCellType())) +
                                     (c->bStoneFalling ? "* " : " ")
                               : "- ";
  }
  std::fprintf(
      stderr, "t=%.3f state %d cell %d,%d at %.3f,%.3f plan %d paused %d coins %d fuel %.1f column %s\n",
      time_, static_cast<int>(r.robyState), r.iCurX, r.iCurY, r.gameObject->localPosition.x,
      r.gameObject->localPosition.y, static_cast<int>(plan_), GameMngr::ins && GameMngr::ins->bPaused,
      US::ins->iCoinCount, US::ins->fFuelRem, column.c_str());
}

bool Bot::Play(double seconds) {
  const double end = time_ + seconds;
  lastProgress_ = time_;
  while (time_ < end && problem_.empty()) {
    Decide();
    if (!problem_.empty()) break;
    if (Tracing()) TraceFrame();
    if (counts_.frames - lastProgressFrame_ < 60) continue;
    lastProgressFrame_ = counts_.frames;
    // Something must move on: the robot, the profile, the world or the scene.
    const std::uint64_t now = StateHash::OfPlay();
    if (now != lastProgressHash_) {
      lastProgressHash_ = now;
      lastProgress_ = time_;
    }
    Check(time_ - lastProgress_ < 120, "nothing has changed for two minutes: a soft-lock");
  }
  return problem_.empty();
}

void Bot::Decide() {
  const engine::Scene* scene = engine::SceneManager::Current();
  if (!scene) {
    host_.Step();
    return;
  }
  if (scene->Name() == "Welcome") {
    InWelcome();
    return;
  }
  // A new game's world is made over its first frames; play waits for it.
  if (!Roby::ins || !US::ins || !Started()) {
    host_.Step();
    return;
  }
  InMine();
}

void Bot::InWelcome() {
  host_.SetAxes(0, 0);
  Wait(10 + Roll(30));
  const std::string slot = "btnSlot" + std::to_string(slot_);
  if (!Press(slot)) {
    // Whatever else the welcome screen offers (a dialog in front of it).
    for (const char* b : {"btnShowInfOk", "btnQuitConfirmCancel"})
      if (Press(b)) return;
    host_.Step();
    return;
  }
  Wait(30);
}

void Bot::InMine() {
  Roby& roby = *Roby::ins;
  if (checkSaveOnLoad_ && (savedHash_ || !expectedRecords_.empty())) {
    // The first frames of a game just loaded: what it read is the last save.
    Wait(5);
    if (!expectedRecords_.empty()) {
      // Exactly one of the saves that may stand; anything else is a mixed save.
      std::string why;
      bool match = false;
      for (std::size_t i = 0; i < expectedRecords_.size() && !match; ++i) {
        const std::string differs = StateHash::DiffersFrom(expectedRecords_[i]);
        match = differs.empty();
        if (match) matched_ = expectedRecords_[i];
        why += std::string(i == 0 ? "from the last save: " : "; from the save being made: ") + differs;
      }
      Check(match, "the game read back is not a save that was made (" + why + ")");
      expectedRecords_.clear();
    } else {
      Check(StateHash::OfSave() == *savedHash_,
            "the game read back is not the game saved: " + StateHash::SaveParts());
      const double played = StateHash::PlayedSeconds();
      Check(played >= savedPlayed_ - 0.01 && played <= savedPlayed_ + StateHash::kPlayedSlack,
            "the time played read back is " + std::to_string(played) + ", saved " +
                std::to_string(savedPlayed_));
    }
    ++counts_.savesChecked;
    checkSaveOnLoad_ = false;
    savedHash_.reset();
  }
  // A dialog asks for nothing but a tap: take it away.
  if (Shown(MenuMngr::ins->maInformation) && Press("btnShowInfOk")) {
    Wait(5);
    return;
  }
  if (host_.Find("btnAdSkip") && host_.IsShown("btnAdSkip")) {
    // A video: watched to the end, or skipped.
    if (Chance(0.02))
      Press("btnAdSkip");
    else
      host_.Step();
    return;
  }
  if (roby.robyState == States::Map || host_.IsShown("goMenuMap")) {
    InMap();
    return;
  }
  if (AnyPanelShown() || (roby.robyState >= States::MenuSave && roby.robyState != States::BombExplodeAnim)) {
    InMenu();
    return;
  }
  if (roby.robyState == States::BombExplodeAnim || roby.bRescueAfterUpdate || GameMngr::ins->bPaused) {
    host_.SetAxes(0, 0);
    host_.Step();
    return;
  }
  if (roby.robyState == States::Ground)
    OnSurface();
  else
    Underground();
}

void Bot::DriveTo(float x) {
  const float dx = x - Roby::ins->gameObject->localPosition.x;
  host_.SetAxes(std::fabs(dx) < 0.1f ? 0.0f : (dx > 0 ? 1.0f : -1.0f), 0);
  host_.Step();
}

void Bot::OnSurface() {
  Roby& roby = *Roby::ins;
  US& us = *US::ins;
  returning_ = false;
  if (plan_ == Plan::None) {
    const int held = roby.cargo ? roby.cargo->iContentCount : 0;
    const float cap = us.GetFuelCapacity();
    if (Chance(0.03))
      plan_ = Plan::Restart;  // quit with play unsaved: the reload checks nothing
    else if (held > 0)
      plan_ = Plan::Sell;
    else if (us.fFuelRem < 0.8f * cap && us.iCoinCount >= 4)
      plan_ = Plan::Refuel;
    else if ((us.iCoinCount >= (tour_ ? 200 : 150) && Chance(tour_ ? 1.0 : 0.6)) ||
             (tour_ && us.GetBombCount() == 0 && us.iCoinCount >= us.GetBombBuyPrice()))
      plan_ = Plan::Upgrade;
    else if (Chance(tour_ ? 0.4 : 0.25))
      plan_ = Plan::Save;
    else if (Chance(0.15))
      plan_ = Plan::Base;
    else if (Chance(0.05))
      plan_ = Plan::Bank;
    else {
      plan_ = Plan::Dig;
      returnAt_ = 2 + Roll(std::max(1, (roby.cargo ? roby.cargo->GetContentCapacity() : 10) - 1));
      tripSeconds_ = 40 + Roll(140);
      setOff_ = time_;
      // Away from the buildings now and then, under them too.
      digX_ = static_cast<float>(Roll(61) - 30);
      depthLimit_ = 8 + Roll(40);
      greedy_ = Chance(0.08);
    }
  }
  float target = kBaseX;
  switch (plan_) {
    case Plan::Sell:
    case Plan::Upgrade:
      target = kStoreX;
      break;
    case Plan::Refuel:
      target = kGasX;
      break;
    case Plan::Save:
    case Plan::Restart:
      target = kHomeX;
      break;
    case Plan::Bank:
      target = kBankX;
      break;
    case Plan::Base:
      target = kBaseX;
      break;
    case Plan::Dig:
      target = digX_;
      break;
    case Plan::None:
      break;
  }
  const float x = roby.gameObject->localPosition.x;
  if (std::fabs(target - x) >= 0.1f) {
    DriveTo(target);
    return;
  }
  host_.SetAxes(0, 0);
  if (plan_ == Plan::Restart) {
    // Quit from the pause menu and come back to the same slot. Straight
    // after a save the game read back must be the one saved.
    plan_ = Plan::None;
    const bool justSaved = savedHash_.has_value();
    savedHash_.reset();
    // The save dialog slides out first; the pause button waits for it.
    for (int i = 0; i < 90 && problem_.empty() && (GameMngr::ins->bPaused || AnyPanelActive()); ++i)
      host_.Step();
    if (!Press("btnPause")) return;
    WaitUntilUsable("btnPauseMenuQuit");
    if (Press("btnPauseMenuQuit")) {
      WaitUntilUsable("btnQuitConfirmOk");
      if (Press("btnQuitConfirmOk")) {
        ++counts_.reloads;
        checkSaveOnLoad_ = justSaved;
        if (justSaved) savedHash_ = lastSave_;
        Wait(5);
      }
    }
    return;
  }
  if (plan_ == Plan::Dig) {
    plan_ = Plan::None;
    dirX_ = 0;
    dirY_ = -1;
    host_.SetAxes(0, -1);
    Wait(3);
    return;
  }
  // At the building: open it. What it was for is remembered for the menu
  // (a building may answer with a message instead).
  intent_ = plan_;
  plan_ = Plan::None;
  if (!Press("btnAction")) {
    host_.Step();
    return;
  }
  Wait(20);
}

void Bot::InMenu() {
  Roby& roby = *Roby::ins;
  US& us = *US::ins;
  MenuMngr& m = *MenuMngr::ins;
  host_.SetAxes(0, 0);
  // A button that slides away between press and release takes no click.
  if (AnyPanelSliding()) {
    host_.Step();
    return;
  }
  Wait(Roll(8));
  if (Shown(m.maQuitConfirm)) {
    Press(Chance(0.3) ? "btnQuitConfirmCancel" : "btnQuitConfirmOk");
    Wait(10);
    return;
  }
  if (Shown(m.maPause)) {
    if (Chance(0.1)) Press(Chance(0.5) ? "btnMusic" : "btnSoundFx");
    Press("btnPauseMenuResume");
    Wait(10);
    return;
  }
  if (Shown(m.maSaveGame)) {
    const bool save = !Chance(0.1);
    if (save) {
      ++saveNo_;
      LogSave("begin");
      if (beforeSave) beforeSave(saveNo_);
      decided_.clear();
      // Written down before the journal, so that a kill anywhere after it
      // still says which save may come back.
      SaveTransaction::onDecided = [this](const SaveTransaction& tx) {
        decided_ = StateHash::RecordOfSave(tx);
        LogSave("saving " + decided_);
      };
    }
    const bool pressed = Press(save ? "btnMenuSaveOk" : "btnMenuSaveCancel");
    SaveTransaction::onDecided = nullptr;
    if (pressed && save) {
      // The save is made within the click; the game says whether it landed.
      const SaveResult result = SaveStatus::Last();
      if (result.Ok()) {
        savedHash_ = lastSave_ = StateHash::OfSave();
        savedPlayed_ = StateHash::PlayedSeconds();
        const std::string record = StateHash::SaveRecord();
        // The time played goes on within the click; the rest must be what was decided.
        auto withoutTime = [](std::string r) {
          const auto at = r.find(" played=");
          if (at != std::string::npos) r.erase(at, r.find(' ', at + 1) - at);
          return r;
        };
        Check(withoutTime(decided_) == withoutTime(record), "the save landed other than it was decided");
        LogSave("saved " + record);
        ++counts_.saves;
      } else {
        LogSave("failed " + result.PlayerText() + " (" + result.detail + ")");
        ++counts_.failedSaves;
        savedHash_.reset();
      }
      if (afterSave) afterSave(saveNo_);
      Wait(30);
    }

    plan_ = intent_ == Plan::Save && Chance(tour_ ? 1.0 : 0.5) ? Plan::Restart : Plan::None;
    intent_ = Plan::None;
    if (plan_ != Plan::Restart) savedHash_.reset();
    return;
  }
  if (Shown(m.maGasStation)) {
    bool bought = false;
    for (const char* b : {"btnGas500", "btnGas200", "btnGas50", "btnGas10"})
      if (!bought && Press(b)) bought = true;
    if (bought) {
      ++counts_.refuels;
      Wait(10);
      return;
    }
    Press("btnGasStationClose");
    plan_ = Plan::None;
    Wait(10);
    return;
  }
  if (Shown(m.maStore_1)) {
    // The upgrade page: what the coins allow, a few at a time.
    static const char* kBuys[] = {"btnStoreDrill", "btnStoreFuel", "btnStoreCargo", "btnStoreBombCapacity",
                                  "btnStoreBombBuy"};
    // The tour carries a bomb down as soon as it can pay for one.
    const char* pick =
        tour_ && us.GetBombCount() == 0 && Usable("btnStoreBombBuy") ? "btnStoreBombBuy" : kBuys[Roll(5)];
    if (Chance(0.7) && Press(pick)) {
      if (std::string(pick) == "btnStoreBombBuy")
        ++counts_.bombsBought;
      else
        ++counts_.upgrades;
      Wait(10);
      return;
    }
    Press(Chance(0.2) ? "btnStore_1Prev" : "btnStore_1Close");
    plan_ = Plan::None;
    Wait(10);
    return;
  }
  if (Shown(m.maCargo)) {
    if (Usable("btnCargoSell")) {
      if (Chance(0.1) && Press("btnCargoWatch")) {
        Wait(10);
        return;
      }
      Press("btnCargoSell");
      ++counts_.sales;
      Wait(10);
      return;
    }
    if (roby.robyState == States::MenuStore && (intent_ == Plan::Upgrade || Chance(0.4)) &&
        Press("btnCargoNext")) {
      Wait(10);
      return;
    }
    Press("btnCargoClose");
    plan_ = Plan::None;
    Wait(10);
    return;
  }
  if (Shown(m.maBank)) {
    Press(Chance(0.5) ? "btnBankOk" : "btnBankCancel");
    plan_ = Plan::None;
    Wait(10);
    return;
  }
  if (Shown(m.maTeleportBase)) {
    // Home, back to the place last left, or a favourite.
    const int point = returning_ && Chance(0.8) ? 0 : Roll(6);
    const int stones = us.iTeleportStoneCount;
    if (Press("btnTeleportBasePoint" + std::to_string(point))) {
      if (us.iTeleportStoneCount != stones || Roby::ins->robyState != States::Ground) ++counts_.teleports;
    } else {
      Press("btnTeleportBaseClose");
    }
    plan_ = Plan::None;
    Wait(10);
    return;
  }
  if (Shown(m.maInformation)) {
    Press("btnShowInfOk");
    host_.Step();
    return;
  }
  host_.Step();
}

void Bot::InMap() {
  Roby& roby = *Roby::ins;
  MapMngr* map = MapMngr::ins;
  host_.SetAxes(0, 0);
  Wait(5);
  if (!map || mapSteps_ > 12) {
    mapSteps_ = 0;
    Press("btnMap");
    Wait(10);
    return;
  }
  ++mapSteps_;
  if (mapSteps_ == 1) {
    // Pick a cell near the robot, most often the shaft just above it.
    const int x = roby.iCurX + (Chance(0.6) ? 0 : Roll(5) - 2);
    const int y = std::min(0, roby.iCurY + (Chance(0.6) ? 1 : Roll(5) - 2));
    if (focusOnly_) {
      host_.TapKey(Key::Enter);  // the middle cell, near the robot
      return;
    }
    if (engine::Camera::main) {
      const auto p = engine::Camera::main->WorldToScreen({static_cast<float>(x), static_cast<float>(y)},
                                                         static_cast<float>(Input::screenWidth()),
                                                         static_cast<float>(Input::screenHeight()));
      host_.Click(p);
    }
    return;
  }
  const int what = Roll(10);
  if (what < 5) {
    // A tube where the shaft runs up and down, else what is offered.
    if (map->cellSubTypeCurrent != CellInfo::CellSubTypes::TubeTB && Chance(0.7)) {
      Press("btnSubTypeNext");
      return;
    }
    const int coins = US::ins->iCoinCount;
    if (Press("btnSubType") && US::ins->iCoinCount < coins) ++counts_.tubes;
    return;
  }
  if (what < 7) {
    const int i = Roll(5);
    const bool had = US::ins->listIsMapFav[static_cast<size_t>(i)];
    if (Press("btnFav" + std::to_string(i)) && !had && US::ins->listIsMapFav[static_cast<size_t>(i)])
      ++counts_.favourites;
    return;
  }
  if (what < 8) {
    Press("btnFavRemove" + std::to_string(Roll(5)));
    return;
  }
  if (what < 9) {
    Press("btnSubTypePrev");
    return;
  }
  mapSteps_ = 100;
}

namespace {

// Cheapest ways from the robot's cell through the live window: open cells
// cost 1, cells to drill 3, rock and what is not live cannot be passed.
struct Ways {
  static constexpr int kR = 14;  ///< cells either way looked at
  static constexpr int kN = 2 * kR + 1;
  int cost[kN][kN];
  signed char first[kN][kN];  ///< 0..3: which of kSteps leads there
  static constexpr int kSteps[4][2] = {{0, -1}, {1, 0}, {-1, 0}, {0, 1}};

  Ways(const ParcelMngr& pm, int x0, int y0) {
    for (auto& row : cost)
      for (int& c : row) c = -1;
    using Item = std::pair<int, int>;  // cost, index
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    cost[kR][kR] = 0;
    first[kR][kR] = -1;
    open.push({0, kR * kN + kR});
    while (!open.empty()) {
      const auto [c, at] = open.top();
      open.pop();
      const int i = at / kN, j = at % kN;
      if (c != cost[i][j]) continue;
      for (int k = 0; k < 4; ++k) {
        const int ni = i + kSteps[k][0], nj = j + kSteps[k][1];
        if (ni < 0 || nj < 0 || ni >= kN || nj >= kN) continue;
        const int wx = x0 + ni - kR, wy = y0 + nj - kR;
        if (wy > 0) continue;
        const Cell* cell = pm.GetCell(wx, wy);
        if (!cell || !cell->cellInfo || cell->cellInfo->IsStone()) continue;
        const int nc = c + (cell->cellInfo->CanDig() ? 3 : 1);
        if (cost[ni][nj] >= 0 && cost[ni][nj] <= nc) continue;
        cost[ni][nj] = nc;
        first[ni][nj] = first[i][j] < 0 ? static_cast<signed char>(k) : first[i][j];
        open.push({nc, ni * kN + nj});
      }
    }
  }
  int Cost(int dx, int dy) const {
    if (std::abs(dx) > kR || std::abs(dy) > kR) return -1;
    return cost[dx + kR][dy + kR];
  }
  int First(int dx, int dy) const { return first[dx + kR][dy + kR]; }
};

}  // namespace

std::pair<int, int> Bot::NextStep(bool stuck) {
  const Roby& roby = *Roby::ins;
  const ParcelMngr& pm = *ParcelMngr::ins;
  const int x = roby.iCurX, y = roby.iCurY;
  if (returning_ && y == 0) return {0, 1};  // up out of the grass row
  const Ways ways(pm, x, y);
  int bestScore = 1 << 30, bestK = -1;
  for (int dx = -Ways::kR; dx <= Ways::kR; ++dx) {
    for (int dy = -Ways::kR; dy <= Ways::kR; ++dy) {
      const int c = ways.Cost(dx, dy);
      if (c <= 0) continue;
      int score;
      if (returning_) {
        // As high as it gets, the cheapest way there.
        score = -(y + dy) * 100 + c;
      } else {
        const Cell* cell = pm.GetCell(x + dx, y + dy);
        const bool mineral = cell && cell->cellInfo && cell->cellInfo->IsRevealed() &&
                             cell->cellInfo->IsMineral() && cell->cellInfo->CanDig();
        if (!mineral) continue;
        score = c;
      }
      if (score < bestScore) {
        bestScore = score;
        bestK = ways.First(dx, dy);
      }
    }
  }
  if (bestK >= 0 && !(stuck && Chance(0.5)) && !(!returning_ && Chance(0.1)))
    return {Ways::kSteps[bestK][0], Ways::kSteps[bestK][1]};
  // No mineral in sight: new ground, mostly down to the depth it wants,
  // seldom back the way it came.
  int best = -1;
  double bestValue = -1e9;
  for (int k = 0; k < 4; ++k) {
    const int dx = Ways::kSteps[k][0], dy = Ways::kSteps[k][1];
    if (ways.Cost(dx, dy) <= 0) continue;
    const Cell* cell = pm.GetCell(x + dx, y + dy);
    double v = std::uniform_real_distribution<double>(0, 2)(rng_);
    if (cell && cell->cellInfo && cell->cellInfo->CanDig()) v += 2;
    if (dy == -1) v += -y < depthLimit_ ? 2.5 : -1;
    if (dy == 1) v -= returning_ ? -3 : 2;
    if (dx == -dirX_ && dy == -dirY_ && (dx || dy)) v -= 2;
    if (dx == dirX_ && dy == dirY_) v += 0.5;
    if (v > bestValue) {
      bestValue = v;
      best = k;
    }
  }
  if (best < 0) return {0, 1};  // walled in: up is all there is to try
  return {Ways::kSteps[best][0], Ways::kSteps[best][1]};
}

void Bot::Underground() {
  Roby& roby = *Roby::ins;
  US& us = *US::ins;
  const int x = roby.iCurX, y = roby.iCurY;
  const float cap = us.GetFuelCapacity();
  const int held = roby.cargo ? roby.cargo->iContentCount : 0;
  const bool full = roby.cargo && held >= roby.cargo->GetContentCapacity();
  const float need = 6.0f + 0.6f * static_cast<float>(-y);
  const bool enough = held >= returnAt_ || time_ - setOff_ > tripSeconds_;
  if (!returning_ && (full || enough || (!greedy_ && us.fFuelRem < need + 0.1f * cap))) {
    returning_ = true;
    // Home by teleport when the stones allow, else up the way it came.
    if (us.iTeleportStoneCount > 0 && Chance(0.6) && Press("btnTeleport")) {
      Wait(10);
      return;
    }
  }
  const bool newCell = x != decidedX_ || y != decidedY_;
  if (roby.robyState == States::Ready || newCell) {
    if (us.GetBombCount() > 0 && Chance(tour_ ? 0.15 : 0.02)) {
      // A bomb is set off at rest: stop in the cell first.
      host_.SetAxes(0, 0);
      for (int i = 0; i < 90 && problem_.empty() && Roby::ins && Roby::ins->robyState != States::Ready; ++i)
        host_.Step();
      if (Press("btnBomb")) ++counts_.bombsSet;
      return;
    }
    if (Chance(tour_ ? 0.02 : 0.012) && Press("btnMap")) {
      mapSteps_ = 0;
      return;
    }
    if (Chance(0.004) && Press("btnDrill")) return;  // the drill switch, off and on again
    if (!roby.bDrillEnabled && Press("btnDrill")) return;
  }
  // Choose a way at every new cell (driving on through a tunnel never rests),
  // when it rests, and when it has not got anywhere for a while.
  const bool stuck = time_ - sameCellSince_ > 4;
  if (roby.robyState == States::Ready || stuck || newCell || (dirX_ == 0 && dirY_ == 0)) {
    const auto [dx, dy] = NextStep(stuck);
    dirX_ = dx;
    dirY_ = dy;
    decidedX_ = x;
    decidedY_ = y;
    if (stuck) sameCellSince_ = time_;
  }
  host_.SetAxes(static_cast<float>(dirX_), static_cast<float>(dirY_));
  host_.Step();
}

}  // namespace underdig
