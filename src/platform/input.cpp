/*
 * Holds the input state in one static State and turns the host's raw writes into the per-frame
 * answers the game reads. The setters for keys, buttons, axes, touches and screen size build an
 * InputEvent and pass it to Host, which drops it while muted, shows it to the tap if it changes
 * something, and then calls Apply. A replay calls Apply directly and so passes both the mute and
 * the tap. Down and up flags stay set until BeginFrame, which must therefore run once per frame
 * after the game has read them. Rumble, full screen and platform are written straight into the
 * state, so the tap does not see them.
 */
#include "platform/input.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace underdig {

namespace {
// The three flags are independent: a press and release within one frame end with held false but
// both down and up true.
struct Button {
  bool held = false;
  bool down = false;  ///< went down this frame
  bool up = false;    ///< went up this frame
};

// Acts only on a real change of held, so a repeated press, such as keyboard auto-repeat, does not
// set down again.
void Change(Button& b, bool pressed) {
  if (pressed && !b.held) {
    b.held = true;
    b.down = true;
  } else if (!pressed && b.held) {
    b.held = false;
    b.up = true;
  }
}

// The defaults here are what Reset restores. The tap and the mute live outside this struct so that
// they survive it.
struct State {
  std::array<Button, static_cast<std::size_t>(Key::Count)> keys;
  std::array<Button, static_cast<std::size_t>(PadButton::Count)> pads;
  std::array<Button, 3> mouse;
  Vec2 mousePos;
  float stickX = 0;
  float stickY = 0;
  std::vector<Touch> touches;
  int width = 1280;
  int height = 720;
  RuntimePlatform kind = RuntimePlatform::Desktop;
  InputDevice device = InputDevice::Pointer;
  float rumbleStrength = 0;
  float rumbleSeconds = 0;
  int fullscreenWanted = -1;  ///< -1 none asked, else 0 or 1
  bool fullscreen = false;
};

// A function-local static is built on first use, so other static objects may use Input while they
// are being constructed.
State& S() {
  static State state;
  return state;
}

// Indexes without a check; callers must test ValidKey first or pass a key known to be in range. P
// works the same way for pads.
const Button& K(Key k) { return S().keys[static_cast<std::size_t>(k)]; }

bool ValidKey(Key k) { return static_cast<int>(k) >= 0 && k < Key::Count; }
bool ValidPad(PadButton b) { return static_cast<int>(b) >= 0 && b < PadButton::Count; }
const Button& P(PadButton b) { return S().pads[static_cast<std::size_t>(b)]; }
bool ValidButton(int b) { return b >= 0 && b < 3; }

// Reduces an analog value to -1, 0 or 1: 0.2 gives 0, while 0.5 and 0.9 both give 1. NaN and
// infinity count as centred.
float Stick(float v) {
  if (!std::isfinite(v) || std::fabs(v) < Input::kDeadZone) return 0;
  return v > 0 ? 1.0f : -1.0f;
}

float KeyAxis(Key plus1, Key plus2, Key minus1, Key minus2, float stick) {
  const bool plus = K(plus1).held || K(plus2).held;
  const bool minus = K(minus1).held || K(minus2).held;
  // Any held key shuts out the stick, even when opposite keys cancel: Left and Right together give
  // 0 although the stick is pushed over.
  if (plus || minus) return static_cast<float>(plus) - static_cast<float>(minus);
  return Stick(stick);
}
}  // namespace

float Input::GetAxisRaw(std::string_view axis) {
  if (axis == "Horizontal") return KeyAxis(Key::Right, Key::D, Key::Left, Key::A, S().stickX);
  if (axis == "Vertical") return KeyAxis(Key::Up, Key::W, Key::Down, Key::S, S().stickY);
  return 0;
}

bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && S().mouse[b].down; }
bool Input::GetMouseButton(int b) { return ValidButton(b) && S().mouse[b].held; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && S().mouse[b].up; }
Vec2 Input::mousePosition() { return S().mousePos; }

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
  // The default Touch has finger 0 and phase Began, which looks like a real press, so callers
  // should stay below touchCount.
  if (index < 0 || index >= touchCount()) return {};
  return S().touches[static_cast<std::size_t>(index)];
}

bool Input::GetKeyDown(Key k) { return ValidKey(k) && K(k).down; }
bool Input::GetKey(Key k) { return ValidKey(k) && K(k).held; }
bool Input::GetKeyUp(Key k) { return ValidKey(k) && K(k).up; }

// Scans in enum order and leaves key untouched when nothing went down.
bool Input::AnyKeyDown(Key& key) {
  for (int k = 0; k < static_cast<int>(Key::Count); ++k)
    if (K(static_cast<Key>(k)).down) {
      key = static_cast<Key>(k);
      return true;
    }
  return false;
}

bool Input::GetPadButtonDown(PadButton b) { return ValidPad(b) && P(b).down; }
bool Input::GetPadButton(PadButton b) { return ValidPad(b) && P(b).held; }
bool Input::GetPadButtonUp(PadButton b) { return ValidPad(b) && P(b).up; }

bool Input::AnyPadButtonDown(PadButton& button) {
  for (int b = 0; b < static_cast<int>(PadButton::Count); ++b)
    if (P(static_cast<PadButton>(b)).down) {
      button = static_cast<PadButton>(b);
      return true;
    }
  return false;
}

InputDevice Input::lastDevice() { return S().device; }

const char* KeyName(Key key) {
  // Indexed by the enum value, so the names must stand in the order of Key. The assertion below
  // catches a missing or extra name, not two swapped ones.
  static constexpr const char* kNames[] = {
      "Esc", "Space", "Enter", "F11", "F12",  "M",     "B",      "T",    "P",     "0", "1", "2", "3", "4",
      "5",   "6",     "7",     "8",   "9",    "Left",  "Right",  "Up",   "Down",  "W", "A", "S", "D", "C",
      "E",   "F",     "G",     "H",   "I",    "J",     "K",      "L",    "N",     "O", "Q", "R", "U", "V",
      "X",   "Y",     "Z",     "Tab", "Back", "Shift", "RShift", "Ctrl", "RCtrl", "-", "=", ",", ".", "/"};
  static_assert(std::size(kNames) == static_cast<std::size_t>(Key::Count));
  return ValidKey(key) ? kNames[static_cast<std::size_t>(key)] : "?";
}

const char* PadButtonName(PadButton button) {
  static constexpr const char* kNames[] = {"A",  "B",  "X",  "Y",  "Back", "Start",
                                           "LS", "RS", "LB", "RB", "LT",   "RT"};
  static_assert(std::size(kNames) == static_cast<std::size_t>(PadButton::Count));
  return ValidPad(button) ? kNames[static_cast<std::size_t>(button)] : "?";
}

RuntimePlatform Input::platform() { return S().kind; }
int Input::screenWidth() { return S().width; }
int Input::screenHeight() { return S().height; }

void Input::BeginFrame() {
  State& s = S();
  for (auto& k : s.keys) k.down = k.up = false;
  for (auto& p : s.pads) p.down = p.up = false;
  for (auto& m : s.mouse) m.down = m.up = false;
  // Finished touches must go before the loop below, which would otherwise turn them into
  // Stationary and keep them for good.
  std::erase_if(s.touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (auto& t : s.touches) t.phase = TouchPhase::Stationary;
}

namespace {
std::function<void(const InputEvent&)>& Tap() {
  static std::function<void(const InputEvent&)> tap;
  return tap;
}
bool& Muted() {
  static bool muted = false;
  return muted;
}

// Whether applying e would change the state; a touch always counts.
bool Changes(const InputEvent& e) {
  const State& s = S();
  switch (e.kind) {
    case InputEvent::Kind::Key:
      return ValidKey(static_cast<Key>(e.a)) && s.keys[static_cast<std::size_t>(e.a)].held != (e.b != 0);
    case InputEvent::Kind::MouseButton:
      return ValidButton(e.a) && s.mouse[static_cast<std::size_t>(e.a)].held != (e.b != 0);
    case InputEvent::Kind::MousePosition:
      return !(s.mousePos.x == e.x && s.mousePos.y == e.y);
    case InputEvent::Kind::Controller:
      return !(s.stickX == e.x && s.stickY == e.y);
    case InputEvent::Kind::Touch:
      return true;
    case InputEvent::Kind::ScreenSize:
      // Compares with the clamped size, as Apply stores it, so asking for width 0 when it is
      // already 1 is no change.
      return s.width != std::max(1, e.a) || s.height != std::max(1, e.b);
    case InputEvent::Kind::PadButton:
      return ValidPad(static_cast<PadButton>(e.a)) &&
             s.pads[static_cast<std::size_t>(e.a)].held != (e.b != 0);
  }
  return false;
}

// The tap must run before Apply, because Changes compares the event with the state as it was.
// Apply runs even when Changes says no, since a repeated key press can still switch the last
// device to Keyboard.
void Host(const InputEvent& e) {
  if (Muted()) return;
  if (Tap() && Changes(e)) Tap()(e);
  Input::Apply(e);
}
}  // namespace

// The setters do no range check of their own; Changes and Apply each ignore a key or button out of
// range.
void Input::SetKey(Key k, bool down) { Host({InputEvent::Kind::Key, static_cast<int>(k), down ? 1 : 0}); }

void Input::SetMouseButton(int b, bool down) { Host({InputEvent::Kind::MouseButton, b, down ? 1 : 0}); }

void Input::SetMousePosition(Vec2 pixels) {
  Host({InputEvent::Kind::MousePosition, 0, 0, pixels.x, pixels.y});
}

void Input::SetControllerAxes(float horizontal, float vertical) {
  Host({InputEvent::Kind::Controller, 0, 0, horizontal, vertical});
}

void Input::SetPadButton(PadButton b, bool down) {
  Host({InputEvent::Kind::PadButton, static_cast<int>(b), down ? 1 : 0});
}

void Input::RequestRumble(float strength, float seconds) {
  // The finite test comes first in effect: NaN would pass both comparisons with zero.
  if (!std::isfinite(strength) || !std::isfinite(seconds) || strength <= 0 || seconds <= 0) return;
  State& s = S();
  // Two requests in one frame: the stronger and the longer win.
  s.rumbleStrength = std::max(s.rumbleStrength, std::min(strength, 1.0f));
  // Strength and length are merged separately: (0.4, 1.5 s) and (0.9, 0.2 s) become 0.9 for 1.5 s.
  // The length is capped at 2 seconds.
  s.rumbleSeconds = std::max(s.rumbleSeconds, std::min(seconds, 2.0f));
}

bool Input::TakeRumble(float& strength, float& seconds) {
  State& s = S();
  // A positive length marks a waiting request, as RequestRumble stores no other kind. Taking it
  // clears both values, or the next request would be merged with an old one.
  if (s.rumbleSeconds <= 0) return false;
  strength = s.rumbleStrength;
  seconds = s.rumbleSeconds;
  s.rumbleStrength = s.rumbleSeconds = 0;
  return true;
}

// Only the latest request before the host takes it counts. IsFullscreen does not follow it until
// the host reports back through SetFullscreen.
void Input::RequestFullscreen(bool on) { S().fullscreenWanted = on ? 1 : 0; }

bool Input::TakeFullscreenRequest(bool& on) {
  State& s = S();
  if (s.fullscreenWanted < 0) return false;
  on = s.fullscreenWanted == 1;
  s.fullscreenWanted = -1;
  return true;
}

void Input::SetFullscreen(bool on) { S().fullscreen = on; }
bool Input::IsFullscreen() { return S().fullscreen; }

void Input::SetTouch(int fingerId, Vec2 pixels, TouchPhase phase) {
  Host({InputEvent::Kind::Touch, fingerId, static_cast<int>(phase), pixels.x, pixels.y});
}

void Input::SetScreenSize(int width, int height) { Host({InputEvent::Kind::ScreenSize, width, height}); }

void Input::SetTap(std::function<void(const InputEvent&)> tap) { Tap() = std::move(tap); }

void Input::SetHostMuted(bool muted) { Muted() = muted; }

// Checks ranges before touching anything, so a bad event does not move the last device either.
// Both enums have int underneath, so casting any number to them for the check is well defined.
void Input::Apply(const InputEvent& e) {
  State& s = S();
  switch (e.kind) {
    case InputEvent::Kind::Key:
      if (!ValidKey(static_cast<Key>(e.a))) break;
      Change(s.keys[static_cast<std::size_t>(e.a)], e.b != 0);
      // Only a press moves the last device; letting go of a key after picking up the controller
      // does not take it back.
      if (e.b != 0) s.device = InputDevice::Keyboard;
      break;
    case InputEvent::Kind::PadButton:
      if (!ValidPad(static_cast<PadButton>(e.a))) break;
      Change(s.pads[static_cast<std::size_t>(e.a)], e.b != 0);
      if (e.b != 0) s.device = InputDevice::Controller;
      break;
    case InputEvent::Kind::MouseButton:
      if (!ValidButton(e.a)) break;
      Change(s.mouse[static_cast<std::size_t>(e.a)], e.b != 0);
      // A mouse button does not end Touch by itself, because touch screens may send clicks along
      // with the finger. Moving the mouse with no touches present brings Pointer back.
      if (e.b != 0 && s.device != InputDevice::Touch) s.device = InputDevice::Pointer;
      break;
    case InputEvent::Kind::MousePosition:
      // Touch screens move the mouse along with the finger: that is no mouse.
      if (!(s.mousePos.x == e.x && s.mousePos.y == e.y) && s.touches.empty()) s.device = InputDevice::Pointer;
      s.mousePos = {e.x, e.y};
      break;
    case InputEvent::Kind::Controller:
      // Compares the reduced stick values, so drift from 0.05 to 0.1 or a return to the centre
      // does not claim the device, while a push from 0 to 0.5 does.
      if (!(Stick(s.stickX) == Stick(e.x) && Stick(s.stickY) == Stick(e.y)) &&
          (Stick(e.x) != 0 || Stick(e.y) != 0))
        s.device = InputDevice::Controller;
      // The raw values are kept; the dead zone is applied when the axis is read.
      s.stickX = e.x;
      s.stickY = e.y;
      break;
    case InputEvent::Kind::Touch: {
      if (e.b < static_cast<int>(TouchPhase::Began) || e.b > static_cast<int>(TouchPhase::Canceled)) break;
      TouchPhase phase = static_cast<TouchPhase>(e.b);
      const Vec2 pixels{e.x, e.y};
      auto& touches = s.touches;
      auto it =
          std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == e.a; });
      s.device = InputDevice::Touch;
      if (it == touches.end()) {
        // A finger first seen moving (its Began was missed) still begins here.
        if (phase == TouchPhase::Moved || phase == TouchPhase::Stationary) phase = TouchPhase::Began;
        // An unknown finger that arrives as Ended or Canceled is added too; it shows for one frame
        // and the next BeginFrame removes it.
        touches.push_back({e.a, pixels, phase});
        break;
      }
      it->position = pixels;
      // A finger that began and moved within one frame is still beginning.
      if (it->phase == TouchPhase::Began && (phase == TouchPhase::Moved || phase == TouchPhase::Stationary))
        break;
      // Ended replaces a Began from the same frame, so the game sees just the end of so short a
      // touch. A finger id that begins again before BeginFrame reuses its entry.
      it->phase = phase;
      break;
    }
    case InputEvent::Kind::ScreenSize:
      s.width = std::max(1, e.a);
      s.height = std::max(1, e.b);
      break;
  }
}

void Input::SetPlatform(RuntimePlatform kind) { S().kind = kind; }

// Also drops any waiting rumble or full screen request and sets the last device back to Pointer.
void Input::Reset() { S() = State{}; }

}  // namespace underdig
