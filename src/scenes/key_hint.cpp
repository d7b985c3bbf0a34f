/*
 * Puts a small key cap on a button that names the key or pad button which presses it. Add creates
 * the cap and its text as children of the button, and Update then follows the last used input
 * device each frame: it picks the name, shows or hides the cap, and lays it out again only when
 * the name differs from shown_. PlaceOn clears shown_ to force that layout. In the Shift placement
 * the button's own caption also moves aside while the hint is visible.
 */
#include "scenes/key_hint.h"

#include <algorithm>

#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_focus.h"
#include "scenes/art.h"
#include "scenes/ui_kit.h"

namespace underdig {

namespace {
constexpr float kCapHeight = 24;  ///< reference pixels
constexpr float kMargin = 5;      ///< from the button's edges
constexpr int kCapBorder = 3;     ///< art pixels of spriteKeyCap kept whole
// Of a hint over the top edge: only its lower border, under the focus frame.
constexpr float kAboveInside = 3;

// Anything but the four face buttons, PadButton::Count included, gets the neutral grey.
engine::Color FaceColour(PadButton b) {
  switch (b) {
    case PadButton::A:
      return {0.35f, 0.8f, 0.3f, 1};
    case PadButton::B:
      return {0.9f, 0.3f, 0.25f, 1};
    case PadButton::X:
      return {0.3f, 0.5f, 0.95f, 1};
    case PadButton::Y:
      return {0.95f, 0.8f, 0.2f, 1};
    default:
      return {0.72f, 0.72f, 0.76f, 1};
  }
}

bool Face(PadButton b) {
  return b == PadButton::A || b == PadButton::B || b == PadButton::X || b == PadButton::Y;
}
}  // namespace

// key and pad are stored as functions and asked again in Update, so a changed answer appears
// without rebuilding the hint. The button's object must already have a UiRect, since its size is
// read here.
KeyHint* KeyHint::Add(engine::Scene& scene, engine::UiButton* button, std::function<Key()> key,
                      std::function<PadButton()> pad, bool onlyFocused) {
  if (!button) return nullptr;
  engine::SceneObject* b = button->gameObject;
  const engine::Vec2 size = b->GetComponent<engine::UiRect>()->size;
  engine::SceneObject* go = ui_kit::Rect(scene, b->name + "Hint", b, {0, 0}, {kCapHeight, kCapHeight});
  auto* cap = go->AddComponent<engine::UiImage>();
  // The cap lies over the button, so it must not catch the pointer in the button's place.
  cap->raycastTarget = false;
  engine::UiText* name = ui_kit::Label(scene, b->name + "HintText", go, {0, 1}, {kCapHeight, kCapHeight},
                                       ui_kit::kSmallTextSize);
  name->color = ui_kit::kDarkText;
  // The component sits on the button, not on the cap: the cap is deactivated while hidden, and
  // Update has to keep running to show it again.
  auto* hint = b->AddComponent<KeyHint>();
  hint->key = std::move(key);
  hint->pad = std::move(pad);
  hint->onlyFocused = onlyFocused;
  hint->button = button;
  hint->goHint = go;
  hint->imgCap = cap;
  hint->txName = name;
  // The top left corner, measured from the button's centre: on a 220 by 60 button this is {-93,
  // 13}.
  go->GetComponent<engine::UiRect>()->center = {-size.x / 2 + kMargin + kCapHeight / 2,
                                                size.y / 2 - kMargin - kCapHeight / 2};
  go->SetActive(false);
  return hint;
}

KeyHint* KeyHint::AddBack(engine::Scene& scene, engine::UiButton* button) {
  return Add(
      scene, button, [] { return Key::Escape; }, [] { return PadButton::B; });
}

KeyHint* KeyHint::AddPress(engine::Scene& scene, engine::UiButton* button) {
  return Add(
      scene, button, [] { return Key::Enter; }, [] { return PadButton::A; }, true);
}

void KeyHint::PlaceOn(engine::UiButton* button, Place place) {
  if (!button) return;
  // A button can carry more than one hint, and all of them take the new place.
  for (KeyHint* h : button->gameObject->GetComponents<KeyHint>()) {
    h->place = place;
    h->shown_.clear();  // laid out again when next shown
  }
}

void KeyHint::Update() {
  if (!goHint) return;
  const InputDevice device = Input::lastDevice();
  bool show = !Input::IsTouchPlatform() && device != InputDevice::Touch;
  if (show && onlyFocused) show = engine::UiFocus::Focused() == button;
  const bool padNames = device == InputDevice::Controller;
  std::string text;
  // A missing function gives an empty name, which hides the hint for that device.
  if (show) text = padNames ? (pad ? PadButtonName(pad()) : "") : (key ? KeyName(key()) : "");
  show = show && !text.empty();
  if (goHint->ActiveSelf() != show) goHint->SetActive(show);
  // Runs before the early return below, so the caption goes back to its own place and width when
  // the hint hides. caption_ stays null until the first Shift layout has found it.
  if (place == Place::Shift && caption_) caption_->center.x = show ? captionX_ + shift_ : captionX_;
  if (place == Place::Shift && caption_) caption_->size.x = show ? captionW_ - 2 * shift_ : captionW_;
  if (!show || text == shown_) return;
  shown_ = text;
  txName->text = text;
  const Art& art = Art::Shared();
  const PadButton p = pad ? pad() : PadButton::Count;
  auto* rect = goHint->GetComponent<engine::UiRect>();
  const engine::Vec2 buttonSize = button->gameObject->GetComponent<engine::UiRect>()->size;
  // A face button keeps this square size. Other names grow with their length: "Enter" gives 10 + 9
  // * 5 = 55, while a single letter would give 19 and is held at 24.
  float width = kCapHeight;
  if (padNames && Face(p)) {
    imgCap->sprite = art.Has("spritePadFace") ? art.Get("spritePadFace") : nullptr;
    imgCap->border = 0;
    imgCap->color = FaceColour(p);
  } else {
    imgCap->sprite = art.Has("spriteKeyCap") ? art.Get("spriteKeyCap") : nullptr;
    imgCap->border = kCapBorder;
    imgCap->framePixel = 2;
    imgCap->color = padNames ? FaceColour(p) : engine::Color{1, 1, 1, 1};
    // Longer names get a wider key, as Enter and Space are.
    width = std::max(kCapHeight, 10.0f + 9.0f * static_cast<float>(text.size()));
  }
  // Beside lies outside the button, so only the other places are limited to its width.
  if (place != Place::Beside) width = std::min(width, buttonSize.x - 2 * kMargin);
  rect->size = {width, kCapHeight};
  switch (place) {
    case Place::Beside:
      rect->center = {-buttonSize.x / 2 - kMargin - width / 2, 0};
      break;
    case Place::Shift:  // the caption moves right of the corner, in Update above
      rect->center = {-buttonSize.x / 2 + kMargin + width / 2, buttonSize.y / 2 - kMargin - kCapHeight / 2};
      // Looked up once, and its resting position and width are saved then; reading them again
      // after a shift would add up the offsets.
      if (!caption_) {
        engine::SceneObject* c = button->gameObject->FindChild(button->gameObject->name + "Text");
        caption_ = c ? c->GetComponent<engine::UiRect>() : nullptr;
        if (caption_) {
          captionX_ = caption_->center.x;
          captionW_ = caption_->size.x;
        }
      }
      // Moving by half and narrowing by the whole keeps the caption's right edge still: for a
      // width of 24 it moves 14.5 right and loses 29.
      shift_ = (kMargin + width) / 2;
      if (caption_) {
        caption_->center.x = captionX_ + shift_;
        caption_->size.x = captionW_ - 2 * shift_;
      }
      break;
    case Place::Above:
      // On a button 60 high the centre is at 30 + 12 - 3 = 39, so the cap's bottom 3 pixels
      // overlap the button.
      rect->center = {-buttonSize.x / 2 + kMargin + width / 2,
                      buttonSize.y / 2 + kCapHeight / 2 - kAboveInside};
      break;
    default:
      rect->center = {-buttonSize.x / 2 + kMargin + width / 2, buttonSize.y / 2 - kMargin - kCapHeight / 2};
  }
  // The text box follows the cap's width, or longer names would be laid out in the initial square.
  txName->gameObject->GetComponent<engine::UiRect>()->size = {width, kCapHeight};
}

}  // namespace underdig
