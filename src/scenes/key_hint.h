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
class UiRect;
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
  // Where it stands: in the top left corner; left of the button, outside it;
  // on the button's top edge, outside but for its lower border; or in the
  // corner with the caption moved right of it while shown. The last three are
  // for buttons whose caption reaches the corner.
  enum class Place { Corner, Beside, Above, Shift };
  Place place = Place::Corner;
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
  // Places every hint on a button (its own key, back, press).
  static void PlaceOn(engine::UiButton* button, Place place);

 private:
  std::string shown_;
  engine::UiRect* caption_ = nullptr;  ///< Shift: the caption's rectangle
  float captionX_ = 0, captionW_ = 0, shift_ = 0;
};

}  // namespace underdig
