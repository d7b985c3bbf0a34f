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

void Input::SetKey(Key k, bool down) {
  if (ValidKey(k)) Change(S().keys[static_cast<std::size_t>(k)], down);
}

void Input::SetMouseButton(int b, bool down) {
  if (ValidButton(b)) Change(S().mouse[b], down);
}

void Input::SetMousePosition(Vec2 pixels) { S().mousePos = pixels; }

void Input::SetControllerAxes(float horizontal, float vertical) {
  S().stickX = horizontal;
  S().stickY = vertical;
}

void Input::SetTouch(int fingerId, Vec2 pixels, TouchPhase phase) {
  auto& touches = S().touches;
  auto it =
      std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == fingerId; });
  if (it == touches.end()) {
    // A finger first seen moving (its Began was missed) still begins here.
    if (phase == TouchPhase::Moved || phase == TouchPhase::Stationary) phase = TouchPhase::Began;
    touches.push_back({fingerId, pixels, phase});
    return;
  }
  it->position = pixels;
  // A finger that began and moved within one frame is still beginning.
  if (it->phase == TouchPhase::Began && (phase == TouchPhase::Moved || phase == TouchPhase::Stationary))
    return;
  it->phase = phase;
}

void Input::SetScreenSize(int width, int height) {
  S().width = std::max(1, width);
  S().height = std::max(1, height);
}

void Input::SetPlatform(RuntimePlatform kind) { S().kind = kind; }

void Input::Reset() { S() = State{}; }

}  // namespace underdig
