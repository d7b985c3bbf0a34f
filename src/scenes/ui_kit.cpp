/*
 * Assembles controls out of scene objects: Rect makes the bare object, and the other builders
 * start from it and add a picture, a text or a click handler. Focus and ReturnFocus then work on
 * finished controls, so the order is buttons first, Focus on their panel next, ReturnFocus last.
 * Where the art lacks a frame picture, panels and buttons fall back to a flat colour.
 */
#include "scenes/ui_kit.h"

#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_focus.h"
#include "scenes/art.h"
#include "scenes/key_hint.h"
#include "ui/menu_anim.h"

namespace underdig::ui_kit {

using engine::SceneObject;
using engine::Vec2;

namespace {
constexpr float kFramePixel = 4;  ///< reference pixels per frame pixel: 4 screen pixels at 720p
// Asks Has first, so a missing picture gives nullptr, which Panel and Button test to choose their
// colour.
const engine::Sprite* Frame(const char* name) {
  const Art& art = Art::Shared();
  return art.Has(name) ? art.Get(name) : nullptr;
}
}  // namespace

SceneObject* Rect(engine::Scene& scene, const std::string& name, SceneObject* parent, Vec2 center, Vec2 size,
                  Vec2 anchor) {
  SceneObject* o = scene.CreateObject(name, parent);
  auto* rect = o->AddComponent<engine::UiRect>();
  rect->center = center;
  rect->size = size;
  rect->anchor = anchor;
  return o;
}

// The panel is a root without a parent; {640, 360} is the middle of the 1280 x 720 layout. Without
// a frame, size is only the starting value, as stretch is set instead.
MenuAnim* Panel(engine::Scene& scene, const std::string& name, Vec2 size, bool framed) {
  SceneObject* o = Rect(scene, name, nullptr, {640, 360}, size);
  if (framed) {
    auto* img = o->AddComponent<engine::UiImage>();
    img->sprite = Frame("spriteUiPanel");
    img->border = Art::kUiFrameBorder;
    img->framePixel = kFramePixel;
    img->color = img->sprite ? engine::Color{1, 1, 1, 1} : engine::Color{0.16f, 0.12f, 0.1f, 0.94f};
    o->GetComponent<engine::UiRect>()->grows = true;
  } else {
    o->GetComponent<engine::UiRect>()->stretch = true;
  }
  return o->AddComponent<MenuAnim>();
}

engine::UiText* Label(engine::Scene& scene, const std::string& name, SceneObject* parent, Vec2 center,
                      Vec2 size, float fontSize, Vec2 anchor) {
  auto* text = Rect(scene, name, parent, center, size, anchor)->AddComponent<engine::UiText>();
  text->fontSize = fontSize;
  text->color = kTextColor;
  return text;
}

engine::UiText* WorldLabel(engine::Scene& scene, const std::string& name, SceneObject* parent, Vec2 center,
                           Vec2 size, float fontSize, Vec2 anchor) {
  engine::UiText* text = Label(scene, name, parent, center, size, fontSize, anchor);
  text->outline = kOutline;
  return text;
}

// The caption becomes a child named after the button plus "Text". CaptionOf looks it up by that
// name, so the two must change together. Its box is 16 narrower than the button: 284 for a width
// of 300.
engine::UiButton* Button(engine::Scene& scene, const std::string& name, SceneObject* parent, Vec2 center,
                         Vec2 size, const std::string& caption, std::function<void()> onClick, Vec2 anchor) {
  SceneObject* o = Rect(scene, name, parent, center, size, anchor);
  auto* img = o->AddComponent<engine::UiImage>();
  img->sprite = Frame("spriteUiButton");
  img->border = Art::kUiFrameBorder;
  img->framePixel = kFramePixel;
  img->color = img->sprite ? engine::Color{0.95f, 0.72f, 0.3f, 1} : engine::Color{0.85f, 0.55f, 0.15f, 1};
  auto* button = o->AddComponent<engine::UiButton>();
  button->onClick = std::move(onClick);
  engine::UiText* text = Label(scene, name + "Text", o, {0, 0}, {size.x - 16, size.y}, kTextSize);
  text->color = kDarkText;
  text->text = caption;
  return button;
}

// Goes through Button with an empty caption, so a text child exists here too. The icon is a
// further child at 0.66 of the side: 66 for a side of 100.
engine::UiButton* IconButton(engine::Scene& scene, const std::string& name, SceneObject* parent, Vec2 center,
                             float side, const engine::Sprite* icon, std::function<void()> onClick,
                             Vec2 anchor) {
  engine::UiButton* button =
      Button(scene, name, parent, center, {side, side}, "", std::move(onClick), anchor);
  Image(scene, name + "Icon", button->gameObject, {0, 0}, {side * 0.66f, side * 0.66f}, icon);
  return button;
}

engine::UiImage* Image(engine::Scene& scene, const std::string& name, SceneObject* parent, Vec2 center,
                       Vec2 size, const engine::Sprite* sprite, Vec2 anchor) {
  auto* img = Rect(scene, name, parent, center, size, anchor)->AddComponent<engine::UiImage>();
  img->sprite = sprite;
  // A picture often lies on a button, as in IconButton, and must not take the clicks meant for it.
  img->raycastTarget = false;
  return img;
}

engine::UiFocusScope* Focus(SceneObject* panel, engine::UiButton* back, std::vector<engine::UiButton*> first,
                            bool pressHints) {
  // The focus frame is shared by every scope, so it is set up once; if the art has no such
  // picture, the next call tries again.
  if (!engine::UiFocus::frameSprite) {
    engine::UiFocus::frameSprite = Frame("spriteUiFocus");
    engine::UiFocus::frameBorder = Art::kUiFocusBorder;
    engine::UiFocus::framePixel = kFramePixel / 2;  // finer than the buttons' own frame
  }
  auto* scope = panel->AddComponent<engine::UiFocusScope>();
  scope->back = back;
  scope->first = std::move(first);
  // The keys on the buttons: Esc on the way back, Enter on the one focused.
  KeyHint::AddBack(panel->GetScene(), back);
  if (!pressHints) return scope;
  // Walks everything below the panel with a list of objects still to visit, so buttons nested at
  // any depth are found. Buttons added to the panel after this call get no hint.
  std::vector<SceneObject*> todo(panel->Children().begin(), panel->Children().end());
  while (!todo.empty()) {
    SceneObject* o = todo.back();
    todo.pop_back();
    // A button without a handler is passed over, so onClick has to be set before Focus runs.
    if (auto* b = o->GetComponent<engine::UiButton>(); b && b != back && b->onClick)
      KeyHint::AddPress(panel->GetScene(), b);
    todo.insert(todo.end(), o->Children().begin(), o->Children().end());
  }
  return scope;
}

void ReturnFocus(engine::UiButton* opener, SceneObject* panel) {
  if (!opener || !panel) return;
  // The old handler is moved into the new one before the assignment replaces it. Setting onClick
  // again later would drop the focus return. Both pointers are kept, so opener and panel must live
  // as long as the handler can be called.
  opener->onClick = [opener, panel, open = std::move(opener->onClick)] {
    if (open) open();
    const auto* anim = panel->GetComponent<MenuAnim>();
    // Judged after the old handler has run, since that is what may close the panel. A panel
    // without a MenuAnim counts as staying while it is active.
    const bool stays = panel->ActiveSelf() && (!anim || anim->IsOpen());
    if (auto* scope = panel->GetComponent<engine::UiFocusScope>(); scope && !stays) scope->returnTo = opener;
  };
}

// Gives nullptr for a null button or one without a caption child.
engine::UiText* CaptionOf(engine::UiButton* button) {
  SceneObject* o = button ? button->gameObject->FindChild(button->gameObject->name + "Text") : nullptr;
  return o ? o->GetComponent<engine::UiText>() : nullptr;
}

}  // namespace underdig::ui_kit
