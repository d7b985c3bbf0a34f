#pragma once
#include <functional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/rect.h"

namespace underdig::engine {

class Scene;
class UiButton;
struct Sprite;

// A panel whose buttons the keyboard and a controller move between: the
// arrows, WASD, the d-pad or the stick move the focus to the nearest button
// that way, Enter, Space or A presses it, Esc, Backspace or B presses the
// panel's back button. The panel shown last takes the keys.
class UiFocusScope : public Component {
 public:
  ~UiFocusScope() override;

  // Taken only while UiFocus::Enter asked for it (a menu beside a view the
  // same keys pan), not whenever it is shown.
  bool onRequest = false;
  UiButton* back = nullptr;      ///< pressed by the back keys; null: onBack
  std::function<void()> onBack;  ///< when there is no back button
  // Focused when the panel opens, the first one that can be pressed; then
  // the panel's buttons in their order.
  std::vector<UiButton*> first;
  // Focused instead, once, the next time the panel comes up: the button that
  // opened a page over it, so that coming back finds the player where they were.
  UiButton* returnTo = nullptr;
  // Another key that presses back, asked each frame (the key that opened the
  // panel closes it again); null: only the back keys.
  std::function<bool()> backKey;

 protected:
  void OnAttach() override;
};

// The keyboard and controller focus of the current scene. The engine steps
// it after the pointer, before the behaviours update. The focus frame shows
// only while the keyboard or a controller was used last; a mouse move hides
// it, so mouse and touch play look as they did.
class UiFocus {
 public:
  static constexpr float kRepeatDelay = 0.4f;    ///< seconds a held direction waits before it repeats
  static constexpr float kRepeatPeriod = 0.12f;  ///< seconds between repeats after that

  // The picture of the focus frame (nine-slice), drawn over the focused
  // button; set by the scenes.
  static const Sprite* frameSprite;
  static int frameBorder;   ///< art pixels of frameSprite kept whole
  static float framePixel;  ///< reference pixels per art pixel of the frame

  static void Step(const Scene& scene, float deltaTime);
  static void Reset();

  // The scope the keys act in now; null in play, where the keys drive.
  static UiFocusScope* Scope();
  static UiButton* Focused();
  static bool Visible();
  // Whether the focus used a key or button this frame (the game leaves it alone then).
  static bool TookInput();
  // Focus to a button of the current scope (the mouse or a test chose it).
  static void SetFocused(UiButton* button);
  // A button that goes is forgotten (UiButton's destructor).
  static void Forget(const UiButton* button);

  // While held the focus takes no keys at all (a key is being rebound).
  static void Hold(bool held);
  // An onRequest scope takes the keys until Leave, or until it hides.
  static void Enter(UiFocusScope* scope);
  static void Leave();
  static UiFocusScope* Entered();

  // The button among `among` (screen rectangles, y down) nearest from
  // `from` in the direction (dx, dy) of the screen, y up: -1 when none.
  static int Neighbour(const std::vector<Rect>& among, int from, int dx, int dy);
};

}  // namespace underdig::engine
