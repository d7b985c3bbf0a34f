#include "platform/input.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace underdig {

namespace {
struct Button {
  bool held = false;
  bool down = false;  ///< went down this frame
  bool up = false;    ///< went up this frame
};

void Change(Button& b, bool pressed) {
  if (pressed && !b.held) {
    b.held = true;
    b.down = true;
  } else if (!pressed && b.held) {
    b.held = false;
    b.up = true;
  }
}

struct State {
  std::array<Button, static_cast<std::size_t>(Key::Count)> keys;
  std::array<Button, 3> mouse;
  Vec2 mousePos;
  float stickX = 0;
  float stickY = 0;
  std::vector<Touch> touches;
  int width = 1280;
  int height = 720;
  RuntimePlatform kind = RuntimePlatform::Desktop;
};

State& S() {
  static State state;
  return state;
}

const Button& K(Key k) { return S().keys[static_cast<std::size_t>(k)]; }

bool ValidKey(Key k) { return static_cast<int>(k) >= 0 && k < Key::Count; }
bool ValidButton(int b) { return b >= 0 && b < 3; }

float Stick(float v) {
  if (!std::isfinite(v) || std::fabs(v) < Input::kDeadZone) return 0;
  return v > 0 ? 1.0f : -1.0f;
}

float KeyAxis(Key plus1, Key plus2, Key minus1, Key minus2, float stick) {
  const bool plus = K(plus1).held || K(plus2).held;
  const bool minus = K(minus1).held || K(minus2).held;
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
  if (index < 0 || index >= touchCount()) return {};
  return S().touches[static_cast<std::size_t>(index)];
}

bool Input::GetKeyDown(Key k) { return ValidKey(k) && K(k).down; }
bool Input::GetKey(Key k) { return ValidKey(k) && K(k).held; }
bool Input::GetKeyUp(Key k) { return ValidKey(k) && K(k).up; }

RuntimePlatform Input::platform() { return S().kind; }
int Input::screenWidth() { return S().width; }
int Input::screenHeight() { return S().height; }

void Input::BeginFrame() {
  State& s = S();
  for (auto& k : s.keys) k.down = k.up = false;
  for (auto& m : s.mouse) m.down = m.up = false;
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
      return s.width != std::max(1, e.a) || s.height != std::max(1, e.b);
  }
  return false;
}

void Host(const InputEvent& e) {
  if (Muted()) return;
  if (Tap() && Changes(e)) Tap()(e);
  Input::Apply(e);
}
}  // namespace

void Input::SetKey(Key k, bool down) { Host({InputEvent::Kind::Key, static_cast<int>(k), down ? 1 : 0}); }

void Input::SetMouseButton(int b, bool down) { Host({InputEvent::Kind::MouseButton, b, down ? 1 : 0}); }

void Input::SetMousePosition(Vec2 pixels) {
  Host({InputEvent::Kind::MousePosition, 0, 0, pixels.x, pixels.y});
}

void Input::SetControllerAxes(float horizontal, float vertical) {
  Host({InputEvent::Kind::Controller, 0, 0, horizontal, vertical});
}

void Input::SetTouch(int fingerId, Vec2 pixels, TouchPhase phase) {
  Host({InputEvent::Kind::Touch, fingerId, static_cast<int>(phase), pixels.x, pixels.y});
}

void Input::SetScreenSize(int width, int height) { Host({InputEvent::Kind::ScreenSize, width, height}); }

void Input::SetTap(std::function<void(const InputEvent&)> tap) { Tap() = std::move(tap); }

void Input::SetHostMuted(bool muted) { Muted() = muted; }

void Input::Apply(const InputEvent& e) {
  State& s = S();
  switch (e.kind) {
    case InputEvent::Kind::Key:
      if (ValidKey(static_cast<Key>(e.a))) Change(s.keys[static_cast<std::size_t>(e.a)], e.b != 0);
      break;
    case InputEvent::Kind::MouseButton:
      if (ValidButton(e.a)) Change(s.mouse[static_cast<std::size_t>(e.a)], e.b != 0);
      break;
    case InputEvent::Kind::MousePosition:
      s.mousePos = {e.x, e.y};
      break;
    case InputEvent::Kind::Controller:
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
      if (it == touches.end()) {
        // A finger first seen moving (its Began was missed) still begins here.
        if (phase == TouchPhase::Moved || phase == TouchPhase::Stationary) phase = TouchPhase::Began;
        touches.push_back({e.a, pixels, phase});
        break;
      }
      it->position = pixels;
      // A finger that began and moved within one frame is still beginning.
      if (it->phase == TouchPhase::Began && (phase == TouchPhase::Moved || phase == TouchPhase::Stationary))
        break;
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

void Input::Reset() { S() = State{}; }

}  // namespace underdig
