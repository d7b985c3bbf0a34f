#pragma once
#include <cstdint>

#include "platform/engine/behaviour.h"

namespace underdig {

namespace engine {
class UiRect;
}

// Told when a slide started with it as listener has ended.
class MenuAnimCallBack {
 public:
  virtual ~MenuAnimCallBack() = default;
  virtual void MenuAnimFinished() = 0;
};

// Slides its panel from one screen edge to the centre or from the centre past
// an edge, and leaves it shown or hidden at the end. Positions are the
// panel's centre in screen pixels, y up from the lower left.
class MenuAnim : public engine::Behaviour {
 public:
  enum class MenuAnimTypes : std::int32_t {
    CenterToLeft = 0,
    RightToCenter = 1,
    BottomToCenter = 2,
    CenterToTop = 3,
    CenterToRight = 4,
    LeftToCenter = 5,
    TopToCenter = 6,
    CenterToBottom = 7
  };

  float fAnimTimeTotal = 0.4f;                   ///< seconds of the current slide
  float fAnimTimeRem = 0;                        ///< seconds left of it
  bool bAnimating = false;                       ///< a slide is running
  float fAnimStartX = 0, fAnimStartY = 0;        ///< screen pixels
  float fAnimEndX = 0, fAnimEndY = 0;            ///< screen pixels
  float fAnimX = 0, fAnimY = 0;                  ///< screen pixels, where the panel is now
  bool bGameObjectActiveOnAnimEnd = false;       ///< the panel stays shown when the slide ends
  engine::UiRect* rectTr = nullptr;              ///< the panel's rectangle, found on first use
  MenuAnimCallBack* menuAnimCallBack = nullptr;  ///< listener of the current slide, may be null

  void StartAnim(MenuAnimTypes menuAnimType, MenuAnimCallBack* menuAnimCallBack);
  void StartAnim(MenuAnimTypes menuAnimType, MenuAnimCallBack* menuAnimCallBack, float fAnimTimeTotal);
  // Shown and not on its way out: the panel is up or coming in.
  bool IsOpen() const;

  void Update() override;

 private:
  void SetPos(float fX, float fY);
  engine::UiRect* Rect();
};

}  // namespace underdig
