/*
 * Moves a panel between the screen centre and a point past one edge, a little every frame.
 * StartAnim turns the kind of slide into a start, an end and a final visibility, and puts the
 * panel at the start. Update moves it on while bAnimating is set; at the end it tells the
 * listener, then shows or hides the panel.
 */
#include "ui/menu_anim.h"

#include <algorithm>
#include <string>

#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/engine/ui_rect.h"
#include "platform/input.h"
#include "platform/log.h"

namespace underdig {

void MenuAnim::StartAnim(MenuAnimTypes menuAnimType, MenuAnimCallBack* callBack) {
  StartAnim(menuAnimType, callBack, 0.4f);
}

void MenuAnim::StartAnim(MenuAnimTypes menuAnimType, MenuAnimCallBack* callBack, float fTimeTotal) {
  menuAnimCallBack = callBack;
  fAnimTimeTotal = fTimeTotal;
  // Update runs only on active objects, so a hidden panel must be activated before it can slide
  // in.
  gameObject->SetActive(true);
  Rect();
  bAnimating = true;
  fAnimTimeRem = fTimeTotal;

  const float w = static_cast<float>(Input::screenWidth());
  const float h = static_cast<float>(Input::screenHeight());
  const float cx = w / 2, cy = h / 2;
  // 1.1 screens, so a panel off the screen lies wholly outside it.
  const float left = cx - w * 1.1f, right = cx + w * 1.1f;
  // On a screen 1000 high, bottom is -600 and top 1600, so a panel as high as the screen ends at
  // -100 or begins at 1100.
  const float bottom = cy - h * 1.1f, top = cy + h * 1.1f;
  struct Row {
    float sx, sy, ex, ey;
    bool shown;
  };
  Row row{};
  switch (menuAnimType) {
    case MenuAnimTypes::CenterToLeft:
      row = {cx, cy, left, cy, false};
      break;
    case MenuAnimTypes::RightToCenter:
      row = {right, cy, cx, cy, true};
      break;
    case MenuAnimTypes::BottomToCenter:
      row = {cx, bottom, cx, cy, true};
      break;
    case MenuAnimTypes::CenterToTop:
      row = {cx, cy, cx, top, false};
      break;
    case MenuAnimTypes::CenterToRight:
      row = {cx, cy, right, cy, false};
      break;
    case MenuAnimTypes::LeftToCenter:
      row = {left, cy, cx, cy, true};
      break;
    case MenuAnimTypes::TopToCenter:
      row = {cx, top, cx, cy, true};
      break;
    case MenuAnimTypes::CenterToBottom:
      row = {cx, cy, cx, bottom, false};
      break;
    default:
      Log::Info("MenuAnim:StartAnim : mising anim type " + std::to_string(static_cast<int>(menuAnimType)));
      row = {fAnimX, fAnimY, fAnimX, fAnimY, gameObject->ActiveSelf()};
  }
  fAnimStartX = row.sx;
  fAnimStartY = row.sy;
  fAnimEndX = row.ex;
  fAnimEndY = row.ey;
  bGameObjectActiveOnAnimEnd = row.shown;
  fAnimX = fAnimStartX;
  fAnimY = fAnimStartY;
  SetPos(fAnimX, fAnimY);
}

bool MenuAnim::IsOpen() const { return gameObject && gameObject->ActiveSelf() && bGameObjectActiveOnAnimEnd; }

void MenuAnim::Update() {
  // Hidden panels are not updated: the engine only calls active objects.
  if (!bAnimating) return;
  fAnimTimeRem -= engine::Time::deltaTime;
  // A slide of zero seconds ends here too, so the division by fAnimTimeTotal below is not reached
  // with zero.
  if (fAnimTimeRem <= 0) {
    fAnimTimeRem = 0;
    bAnimating = false;
    fAnimX = fAnimEndX;
    fAnimY = fAnimEndY;
    SetPos(fAnimX, fAnimY);
    if (menuAnimCallBack) menuAnimCallBack->MenuAnimFinished();
    gameObject->SetActive(bGameObjectActiveOnAnimEnd);
    return;
  }
  // Each step goes a growing fraction of what is left, so the panel eases in.
  const float t = std::clamp((fAnimTimeTotal - fAnimTimeRem) / fAnimTimeTotal, 0.0f, 1.0f);
  // In a 0.4 second slide with frames of 0.1 the steps take 25, 50 and 75 per cent of the rest,
  // leaving 75, 37.5 and about 9.4 per cent of the way; the last step sets the end exactly.
  fAnimX += (fAnimEndX - fAnimX) * t;
  fAnimY += (fAnimEndY - fAnimY) * t;
  SetPos(fAnimX, fAnimY);
}

void MenuAnim::SetPos(float fX, float fY) {
  if (engine::UiRect* r = Rect()) r->SetScreenPosition({fX, fY});
}

engine::UiRect* MenuAnim::Rect() {
  if (!rectTr) rectTr = gameObject->GetComponent<engine::UiRect>();
  return rectTr;
}

}  // namespace underdig
