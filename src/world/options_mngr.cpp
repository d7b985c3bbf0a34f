/*
 * Holds the player's settings in memory, moves them to and from the settings store, and answers
 * questions about input and effects. Load starts from the defaults, accepts only values that pass
 * its checks and then applies the UI scale. Binding a key or button checks it against the reserved
 * ones and the other actions before changing and storing anything. The static queries go through
 * ins and fall back to default behaviour when there is no instance.
 */
#include "world/options_mngr.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/engine/ui_rect.h"
#include "platform/services.h"
#include "platform/settings_store.h"

namespace underdig {

OptionsMngr* OptionsMngr::ins = nullptr;

namespace {
using A = OptionsMngr::Actions;

// This and the four tables below are parallel and indexed by Actions, so a new action needs an
// entry at the same place in each. The asserts catch a wrong length but not a wrong order.
constexpr const char* kNames[] = {"Action", "Drill", "Bomb", "Cargo", "Teleport", "Map", "Pause", "Map menu"};
constexpr const char* kKeyNames[] = {"opt_key_action", "opt_key_drill",    "opt_key_bomb",
                                     "opt_key_cargo",  "opt_key_teleport", "opt_key_map",
                                     "opt_key_pause",  "opt_key_map_menu"};
constexpr const char* kPadNames[] = {"opt_pad_action", "opt_pad_drill",    "opt_pad_bomb",
                                     "opt_pad_cargo",  "opt_pad_teleport", "opt_pad_map",
                                     "opt_pad_pause",  "opt_pad_map_menu"};
constexpr Key kDefaultKeys[] = {Key::E, Key::Q, Key::B, Key::C, Key::T, Key::M, Key::P, Key::Tab};
constexpr PadButton kDefaultPads[] = {PadButton::A,     PadButton::LeftShoulder,  PadButton::X,
                                      PadButton::Back,  PadButton::RightShoulder, PadButton::Y,
                                      PadButton::Start, PadButton::RightTrigger};
static_assert(std::size(kNames) == OptionsMngr::kActionCount);
static_assert(std::size(kKeyNames) == OptionsMngr::kActionCount);
static_assert(std::size(kPadNames) == OptionsMngr::kActionCount);
static_assert(std::size(kDefaultKeys) == OptionsMngr::kActionCount);
static_assert(std::size(kDefaultPads) == OptionsMngr::kActionCount);

size_t Index(A a) { return static_cast<size_t>(a); }
bool Valid(A a) { return static_cast<int>(a) >= 0 && a < A::Count; }

int Flag(bool b) { return b ? 1 : 0; }

// A presses and B goes back in every menu; the action button is A as well.
bool PadAllowed(A a, PadButton b) {
  return !OptionsMngr::IsReservedPad(b) || (a == A::Action && b == PadButton::A);
}
}  // namespace

OptionsMngr::OptionsMngr() {
  assert(!ins);
  ins = this;
  Defaults();
}

OptionsMngr::~OptionsMngr() {
  // Only the registered instance may clean up: it also sets the shared layout scale back to 1, so
  // the player's scale does not outlive the manager.
  if (ins != this) return;
  ins = nullptr;
  engine::UiRect::userScale = 1;
}

void OptionsMngr::Awake() { Load(); }

void OptionsMngr::Defaults() {
  ResetBindings();
  fMusicVolume = fFxVolume = 1;
  iUiScale = 0;
  bFullScreen = false;
  bScreenShake = bRumble = true;
  bSaveOnQuit = false;
}

// Changes memory only; the store keeps the old bindings until Store runs.
void OptionsMngr::ResetBindings() {
  for (int i = 0; i < kActionCount; ++i) {
    listKey[static_cast<size_t>(i)] = kDefaultKeys[i];
    listPad[static_cast<size_t>(i)] = kDefaultPads[i];
  }
}

void OptionsMngr::Load() {
  Defaults();
  SettingsStore& store = Services::Settings();
  bool keysOk = true, padsOk = true;
  for (int i = 0; i < kActionCount; ++i) {
    const int k = store.GetInt(kKeyNames[i], static_cast<int>(kDefaultKeys[i]));
    const int p = store.GetInt(kPadNames[i], static_cast<int>(kDefaultPads[i]));
    // Once false, the flag stays false, so one bad entry discards the whole key set, not just its
    // own action. Keys and buttons are judged separately, so a bad button leaves the keys alone.
    keysOk = keysOk && k >= 0 && k < static_cast<int>(Key::Count) && !IsReservedKey(static_cast<Key>(k));
    padsOk = padsOk && p >= 0 && p < static_cast<int>(PadButton::Count) &&
             PadAllowed(static_cast<Actions>(i), static_cast<PadButton>(p));
    if (keysOk) listKey[static_cast<size_t>(i)] = static_cast<Key>(k);
    if (padsOk) listPad[static_cast<size_t>(i)] = static_cast<PadButton>(p);
  }
  // A key on two actions would press both: an edited store gets the defaults back.
  for (int i = 0; i < kActionCount; ++i)
    for (int j = i + 1; j < kActionCount; ++j) {
      keysOk = keysOk && listKey[static_cast<size_t>(i)] != listKey[static_cast<size_t>(j)];
      padsOk = padsOk && listPad[static_cast<size_t>(i)] != listPad[static_cast<size_t>(j)];
    }
  if (!keysOk)
    for (int i = 0; i < kActionCount; ++i) listKey[static_cast<size_t>(i)] = kDefaultKeys[i];
  if (!padsOk)
    for (int i = 0; i < kActionCount; ++i) listPad[static_cast<size_t>(i)] = kDefaultPads[i];

  auto volume = [&](const char* key) {
    const float v = store.GetFloat(key, 1);
    // The finite test is needed because clamp would let a NaN through. A stored 1.7 becomes 1, and
    // a NaN or infinity also gives 1.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
  };
  fMusicVolume = volume("opt_fMusicVolume");
  fFxVolume = volume("opt_fFxVolume");
  const int scale = store.GetInt("opt_iUiScale", 0);
  // Only the listed steps are accepted; a stored 100, for example, is not among them and becomes
  // 0, the automatic fit.
  iUiScale = std::find(listUiScaleSteps.begin(), listUiScaleSteps.end(), scale) != listUiScaleSteps.end()
                 ? scale
                 : 0;
  bFullScreen = store.GetInt("opt_bFullScreen", 0) == 1;
  bScreenShake = store.GetInt("opt_bScreenShake", 1) == 1;
  bRumble = store.GetInt("opt_bRumble", 1) == 1;
  bSaveOnQuit = store.GetInt("opt_bSaveOnQuit", 0) == 1;
  Apply();
  // Only ever into full screen here: a window asked for on the command line stays.
  if (bFullScreen) Input::RequestFullscreen(true);
}

void OptionsMngr::Apply() const {
  // A step of 125 becomes a factor of 1.25, while 0 means the plain fit and must not be used as a
  // factor of 0.
  engine::UiRect::userScale = iUiScale > 0 ? static_cast<float>(iUiScale) / 100.0f : 1.0f;
}

// Writes every setting, not only the one that changed, so a caller can set several fields and call
// this once.
void OptionsMngr::Store() const {
  SettingsStore& store = Services::Settings();
  for (int i = 0; i < kActionCount; ++i) {
    store.SetInt(kKeyNames[i], static_cast<int>(listKey[static_cast<size_t>(i)]));
    store.SetInt(kPadNames[i], static_cast<int>(listPad[static_cast<size_t>(i)]));
  }
  store.SetFloat("opt_fMusicVolume", fMusicVolume);
  store.SetFloat("opt_fFxVolume", fFxVolume);
  store.SetInt("opt_iUiScale", iUiScale);
  store.SetInt("opt_bFullScreen", Flag(bFullScreen));
  store.SetInt("opt_bScreenShake", Flag(bScreenShake));
  store.SetInt("opt_bRumble", Flag(bRumble));
  store.SetInt("opt_bSaveOnQuit", Flag(bSaveOnQuit));
}

const char* OptionsMngr::ActionName(Actions a) { return Valid(a) ? kNames[Index(a)] : "?"; }
// An invalid action gives Key::Count, which is no real key; the pad version below does the same.
Key OptionsMngr::DefaultKey(Actions a) { return Valid(a) ? kDefaultKeys[Index(a)] : Key::Count; }
PadButton OptionsMngr::DefaultPad(Actions a) { return Valid(a) ? kDefaultPads[Index(a)] : PadButton::Count; }

bool OptionsMngr::IsReservedKey(Key k) {
  switch (k) {
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
    case Key::W:
    case Key::A:
    case Key::S:
    case Key::D:
    case Key::Enter:
    case Key::Space:
    case Key::Escape:
    case Key::Backspace:
    case Key::F11:
    case Key::F12:
      return true;
    default:
      return false;
  }
}

bool OptionsMngr::IsReservedPad(PadButton b) { return b == PadButton::A || b == PadButton::B; }

std::string OptionsMngr::BindKey(Actions a, Key k) {
  // The range test comes first because the later steps index the tables by the action and ask for
  // the key's name.
  if (!Valid(a) || static_cast<int>(k) < 0 || k >= Key::Count) return "Not a key";
  if (IsReservedKey(k)) return std::string(KeyName(k)) + " is kept for moving and the menus";
  // The action itself is skipped, so binding its present key again succeeds. A key held by another
  // action is refused, not swapped; to exchange two keys, one must first move to a free key.
  for (int i = 0; i < kActionCount; ++i)
    if (i != static_cast<int>(a) && listKey[static_cast<size_t>(i)] == k)
      return std::string(KeyName(k)) + " is taken by " + kNames[i];
  listKey[Index(a)] = k;
  Store();
  return {};
}

std::string OptionsMngr::BindPad(Actions a, PadButton b) {
  if (!Valid(a) || static_cast<int>(b) < 0 || b >= PadButton::Count) return "Not a button";
  // Differs from the key version in one case: A is reserved, yet the Action action may have it, as
  // it does by default.
  if (!PadAllowed(a, b)) return std::string(PadButtonName(b)) + " is kept for the menus";
  for (int i = 0; i < kActionCount; ++i)
    if (i != static_cast<int>(a) && listPad[static_cast<size_t>(i)] == b)
      return std::string(PadButtonName(b)) + " is taken by " + kNames[i];
  listPad[Index(a)] = b;
  Store();
  return {};
}

// Without an instance the default key answers. An invalid action also ends in DefaultKey, which
// returns Key::Count.
Key OptionsMngr::KeyOf(Actions a) { return ins && Valid(a) ? ins->listKey[Index(a)] : DefaultKey(a); }
PadButton OptionsMngr::PadOf(Actions a) { return ins && Valid(a) ? ins->listPad[Index(a)] : DefaultPad(a); }

bool OptionsMngr::IsPressed(Actions a) {
  // Without this, Key::Count and PadButton::Count would be passed on to Input as if they were real
  // ones.
  if (!Valid(a)) return false;
  if (Input::GetKeyDown(KeyOf(a)) || Input::GetPadButtonDown(PadOf(a))) return true;
  // Enter and Escape work in addition to the bound key. Both are reserved, so no other action can
  // be bound to them and fire together with these.
  if (a == Actions::Action) return Input::GetKeyDown(Key::Enter);
  if (a == Actions::Pause) return Input::GetKeyDown(Key::Escape);
  return false;
}

float OptionsMngr::UiScaleFactor() {
  return ins && ins->iUiScale > 0 ? static_cast<float>(ins->iUiScale) / 100.0f : 1.0f;
}

void OptionsMngr::Rumble(float strength, float seconds) {
  // With no instance the request goes through, in line with the default of rumble being on.
  if (!ins || ins->bRumble) Input::RequestRumble(strength, seconds);
}

bool OptionsMngr::ScreenShake() { return !ins || ins->bScreenShake; }

// Here a missing instance means false, unlike ScreenShake, because saving on quit is off by
// default.
bool OptionsMngr::SaveOnQuit() { return ins && ins->bSaveOnQuit; }

}  // namespace underdig
