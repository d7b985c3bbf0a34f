#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/vec2.h"

namespace underdig {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen this frame; position in pixels, y up from the lower left.
struct Touch {
  int fingerId = 0;
  Vec2 position;
  TouchPhase phase = TouchPhase::Began;
};

// The kind of machine the game runs on, as a phone would report it.
enum class RuntimePlatform { Desktop, Android, IPhone };

// The keys the game and the tools look at.
enum class Key {
  Escape,
  Space,
  Enter,
  F11,
  F12,
  M,
  B,
  T,
  P,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Left,
  Right,
  Up,
  Down,
  W,
  A,
  S,
  D,
  // Added later: the values above are kept in recorded replays.
  C,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  N,
  O,
  Q,
  R,
  U,
  V,
  X,
  Y,
  Z,
  Tab,
  Backspace,
  LeftShift,
  RightShift,
  LeftCtrl,
  RightCtrl,
  Minus,
  Equals,
  Comma,
  Period,
  Slash,
  Count
};

// A game controller's buttons, named by their place on an Xbox-style pad
// (A at the bottom of the four face buttons). The d-pad feeds the axes.
// Triggers count as buttons once pulled past half.
enum class PadButton {
  A,
  B,
  X,
  Y,
  Back,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  LeftTrigger,
  RightTrigger,
  Count
};

// What the player used last: the pointer (mouse), a finger, the keyboard or
// a game controller. Focus frames and key hints follow it.
enum class InputDevice { Pointer, Touch, Keyboard, Controller };

// Short names for hints and the settings page ("Esc", "E", "LB").
const char* KeyName(Key key);
const char* PadButtonName(PadButton button);

// One write of the host into Input, as a replay keeps it.
struct InputEvent {
  enum class Kind : std::uint8_t {
    Key,
    MouseButton,
    MousePosition,
    Controller,
    Touch,
    ScreenSize,
    PadButton
  };
  Kind kind = Kind::Key;
  int a = 0;  ///< Key: the key; MouseButton, PadButton: the button; Touch: the finger; ScreenSize: the width
  int b = 0;  ///< Key, MouseButton, PadButton: 1 down, 0 up; Touch: the TouchPhase; ScreenSize: the height
  float x = 0;  ///< MousePosition, Touch: pixels; Controller: the horizontal axis
  float y = 0;  ///< MousePosition, Touch: pixels; Controller: the vertical axis
  bool operator==(const InputEvent&) const = default;
};

// This frame's input. The host writes raw events into it (the Host section),
// the game only reads. "Down" and "Up" are true for exactly the frame in
// which the change happened, even when press and release fall in one frame.
// Positions are pixels with y up from the lower left corner.
class Input {
 public:
  // "Horizontal": right/D +1, left/A -1; "Vertical": up/W +1, down/S -1.
  // Opposite keys cancel to 0. With no key held the game controller's stick
  // or d-pad decides. Any other name gives 0.
  static float GetAxisRaw(std::string_view axis);

  static bool GetMouseButtonDown(int button);  ///< button 0 left, 1 right, 2 middle
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static Vec2 mousePosition();

  static int touchCount();
  static Touch GetTouch(int index);  ///< index 0..touchCount()-1; out of range gives a default Touch

  static bool GetKeyDown(Key key);
  static bool GetKey(Key key);
  static bool GetKeyUp(Key key);
  // Any key that went down this frame (the lowest), for rebinding; false when none.
  static bool AnyKeyDown(Key& key);

  static bool GetPadButtonDown(PadButton button);
  static bool GetPadButton(PadButton button);
  static bool GetPadButtonUp(PadButton button);
  static bool AnyPadButtonDown(PadButton& button);

  static InputDevice lastDevice();

  static RuntimePlatform platform();
  static bool IsTouchPlatform() { return platform() != RuntimePlatform::Desktop; }
  static int screenWidth();
  static int screenHeight();

  // --- Host section ---
  // Starts a new frame: clears this frame's Down/Up flags; touches that
  // ended or were cancelled are gone, the others become Stationary until moved.
  static void BeginFrame();
  static void SetKey(Key key, bool down);
  static void SetMouseButton(int button, bool down);
  static void SetMousePosition(Vec2 pixels);
  // Stick or d-pad, each axis -1..1; values within the dead zone count as 0.
  static void SetControllerAxes(float horizontal, float vertical);
  static void SetPadButton(PadButton button, bool down);
  // The game asks for a short rumble (strength 0..1); the host takes it
  // once and plays it on the controller used last, if it can.
  static void RequestRumble(float strength, float seconds);
  static bool TakeRumble(float& strength, float& seconds);
  // Full screen: the game asks, the host takes the request once and tells
  // what the window is now (F11 switches it too).
  static void RequestFullscreen(bool on);
  static bool TakeFullscreenRequest(bool& on);
  static void SetFullscreen(bool on);
  static bool IsFullscreen();
  // Touches: the host reports each finger's change; Began, Moved, Ended or Canceled.
  static void SetTouch(int fingerId, Vec2 pixels, TouchPhase phase);
  static void SetScreenSize(int width, int height);
  static void SetPlatform(RuntimePlatform kind);
  // Back to nothing pressed, no touches, 1280x720 desktop. Keeps the tap
  // and the mute.
  static void Reset();

  // Every write of the host above that changes something is handed to tap
  // first (a recorder keeps them); nullptr stops it.
  static void SetTap(std::function<void(const InputEvent&)> tap);
  // While muted the host's writes are dropped: a replay owns the input then
  // and writes it through Apply.
  static void SetHostMuted(bool muted);
  // Does what the write the event stands for does, muted or not, never tapped.
  // Events out of range change nothing.
  static void Apply(const InputEvent& e);

  static constexpr float kDeadZone = 0.3f;
};

}  // namespace underdig
