#pragma once
#include <functional>
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/input.h"

namespace underdig {

namespace engine {
class Scene;
class SceneObject;
class UiButton;
class UiImage;
class UiText;
}  // namespace engine

// Shows on a button the key, or the controller button, that presses it: a
// small key cap (or a coloured face button for A, B, X and Y) in the top
// left corner. A controller's names while one was used last, the keyboard's
// otherwise; none on a touch screen. With onlyFocused it shows only while
// its button has the keyboard focus (Enter presses the focused button).
class KeyHint : public engine::Behaviour {
 public:
  std::function<Key()> key;
  std::function<PadButton()> pad;
  bool onlyFocused = false;
  // Left of the button, outside it: for a short button whose caption reaches
  // the corner the hint would take.
  bool beside = false;
  engine::UiButton* button = nullptr;
  engine::SceneObject* goHint = nullptr;
  engine::UiImage* imgCap = nullptr;
  engine::UiText* txName = nullptr;

  void Update() override;

  // Adds a hint to a button.
  static KeyHint* Add(engine::Scene& scene, engine::UiButton* button, std::function<Key()> key,
                      std::function<PadButton()> pad, bool onlyFocused = false);
  // The hint for the back keys (Esc, B) and for the press keys (Enter, A) of
  // the focused button.
  static KeyHint* AddBack(engine::Scene& scene, engine::UiButton* button);
  static KeyHint* AddPress(engine::Scene& scene, engine::UiButton* button);

 private:
  std::string shown_;
};

}  // namespace underdig
