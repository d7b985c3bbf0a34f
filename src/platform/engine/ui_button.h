#pragma once
#include <cstdint>
#include <functional>

#include "platform/engine/component.h"

namespace underdig::engine {

// A pressable area: its object's UiRect. The pointer going down over it
// (topmost of the pointer targets there, or a child of it) presses it; going
// up releases it, and is a click when the pointer is still over the same
// button. A button that is not interactable takes the pointer (blocks what
// lies below) but gives no events; an image on its object is drawn dimmed.
class UiButton : public Component {
 public:
  unsigned Kinds() const override { return kUiButton; }

  ~UiButton() override;

  bool interactable = true;
  bool raycastTarget = true;
  std::function<void()> onClick;
  std::function<void()> onPress;    ///< pointer went down on it
  std::function<void()> onRelease;  ///< pointer went up after pressing it, wherever it is
  // A control set by left and right (a slider, a choice): while focused,
  // those keys call it with -1 or +1 instead of moving the focus.
  std::function<void(int)> onAdjust;

  bool IsPressed() const { return pressed == this; }
  // Whether it can be pressed now: enabled, interactable and shown.
  bool Usable() const;
  // What a click does, for a key or a controller button standing in for
  // the pointer: the click handler, if it can be pressed now. False when not.
  bool Press();

  // The button held down now, nullptr when none. Set by the frame runner only.
  static UiButton* pressed;
  // Presses so far, of any button: the pointer going down on one, or Press.
  // A press and its release may fall in one frame, so a listener (the click
  // sound) counts these rather than watching `pressed`.
  static std::uint64_t presses;
};

}  // namespace underdig::engine
