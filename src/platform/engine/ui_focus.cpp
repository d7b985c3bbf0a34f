/*
 * Each frame this picks the panel that takes the keys, moves one focus between its buttons and
 * turns the press and back keys into button presses. Scopes register themselves on attach; Step
 * keeps the live ones in a stack and takes the newest that has a usable button, so closing a page
 * falls back to the panel under it. All state sits in one shared object behind F(). Step reads
 * nothing after the press and back handlers, which may change panels or focus.
 */
#include "platform/engine/ui_focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/scene_object.h"
#include "platform/engine/ui_button.h"
#include "platform/engine/ui_rect.h"
#include "platform/input.h"

namespace underdig::engine {

const Sprite* UiFocus::frameSprite = nullptr;
int UiFocus::frameBorder = 0;
float UiFocus::framePixel = 1;

namespace {

struct State {
  std::vector<UiFocusScope*> registry;  ///< every scope alive, in creation order
  std::vector<UiFocusScope*> stack;     ///< the scopes shown, in the order they came up
  UiFocusScope* current = nullptr;
  UiFocusScope* entered = nullptr;
  UiButton* focused = nullptr;
  Rect focusRect;  ///< where the focused button was last frame
  bool hadRect = false;
  int lastDx = 0, lastDy = 0;
  float repeat = 0;
  bool took = false;
  bool shown = false;
  bool held = false;
};

// Never destroyed: scopes of objects kept across scenes may go after statics.
State& F() {
  static State* s = new State;
  return *s;
}

bool Usable(const UiButton* b) { return b && b->Usable() && b->gameObject->GetComponent<UiRect>(); }

bool Shown(const UiFocusScope* s) {
  return s->enabled && s->gameObject && !s->gameObject->IsDestroyPending() &&
         s->gameObject->ActiveInHierarchy();
}

// An onRequest scope must be shown and also be the entered one, so Leave drops it from the stack
// at the next Step and a later Enter adds it again above those already there.
bool Live(const UiFocusScope* s) { return Shown(s) && (!s->onRequest || F().entered == s); }

// A hidden or dying object hides everything below it, so its whole branch is skipped. The order is
// depth first, parent before child, which decides the default focus when `first` names no usable
// button.
void Collect(const SceneObject& o, std::vector<UiButton*>& out) {
  if (!o.ActiveSelf() || o.IsDestroyPending()) return;
  if (o.Has(SceneObject::kUiButton))
    if (auto* b = o.GetComponent<UiButton>(); Usable(b)) out.push_back(b);
  for (const SceneObject* c : o.Children()) Collect(*c, out);
}

std::vector<UiButton*> ButtonsOf(const UiFocusScope* s) {
  std::vector<UiButton*> out;
  if (s->gameObject) Collect(*s->gameObject, out);
  return out;
}

// Entries of `first` are only compared with the usable buttons, never dereferenced, so one that is
// hidden, disabled or gone is passed over.
UiButton* FirstOf(const UiFocusScope* s, const std::vector<UiButton*>& buttons) {
  for (UiButton* b : s->first)
    if (std::find(buttons.begin(), buttons.end(), b) != buttons.end()) return b;
  return buttons.empty() ? nullptr : buttons.front();
}

Rect RectOf(const UiButton* b) { return b->gameObject->GetComponent<UiRect>()->ScreenRect(); }

void Call(const std::function<void()>& f) {
  if (!f) return;
  auto copy = f;  // a handler may replace itself
  copy();
}

float CentreX(const Rect& r) { return r.x + r.w / 2; }
float CentreY(const Rect& r) { return r.y + r.h / 2; }

}  // namespace

UiFocusScope::~UiFocusScope() {
  State& s = F();
  std::erase(s.registry, this);
  std::erase(s.stack, this);
  if (s.current == this) s.current = nullptr;
  if (s.entered == this) s.entered = nullptr;
}

void UiFocusScope::OnAttach() { F().registry.push_back(this); }

void UiFocus::Reset() {
  State& s = F();
  // Scopes register only on attach, so their list has to outlive the reset. Stack, focus, hold and
  // entered scope start over, and the next Step rebuilds the stack.
  std::vector<UiFocusScope*> registry = std::move(s.registry);
  s = State{};
  s.registry = std::move(registry);
}

UiFocusScope* UiFocus::Scope() { return F().current; }
UiButton* UiFocus::Focused() { return F().current ? F().focused : nullptr; }
bool UiFocus::Visible() { return F().shown && Focused(); }
bool UiFocus::TookInput() { return F().took; }
UiFocusScope* UiFocus::Entered() { return F().entered; }

// The scope is not checked here: a button outside the current one is replaced at the next Step.
void UiFocus::SetFocused(UiButton* button) {
  if (Usable(button)) F().focused = button;
}

void UiFocus::Enter(UiFocusScope* scope) {
  if (!scope || !Shown(scope)) return;
  F().entered = scope;
}

void UiFocus::Leave() { F().entered = nullptr; }

void UiFocus::Hold(bool held) { F().held = held; }

void UiFocus::Forget(const UiButton* b) {
  if (F().focused == b) F().focused = nullptr;
  for (UiFocusScope* sc : F().registry)
    if (sc->returnTo == b) sc->returnTo = nullptr;
}

// The lowest score wins: distance forward, twice the gap across, a quarter of the centre offset
// across. Going right from a 100 x 40 box at (0, 0), one of that size at (200, 0) scores 200. One
// at (120, 50) scores 120 + 2 * 10 + 0.25 * 50 = 152.5 and wins; at (120, 100) it would score 265
// and lose. On a tie the earlier index stays.
int UiFocus::Neighbour(const std::vector<Rect>& among, int from, int dx, int dy) {
  if (from < 0 || from >= static_cast<int>(among.size()) || (dx == 0 && dy == 0)) return -1;
  const bool horizontal = dx != 0;
  // The rectangles run y down while dy runs y up, so up is a negative step in y. With both dx and
  // dy set, dx decides.
  const float sign = horizontal ? static_cast<float>(dx > 0 ? 1 : -1) : static_cast<float>(dy > 0 ? -1 : 1);
  const Rect& a = among[static_cast<size_t>(from)];
  int best = -1;
  float bestScore = std::numeric_limits<float>::infinity();
  for (int i = 0; i < static_cast<int>(among.size()); ++i) {
    if (i == from) continue;
    const Rect& b = among[static_cast<size_t>(i)];
    const float along = horizontal ? (CentreX(b) - CentreX(a)) * sign : (CentreY(b) - CentreY(a)) * sign;
    // Boxes behind, or level to within a pixel, are no candidates, so buttons stacked in a column
    // are not sideways neighbours.
    if (along <= 1) continue;
    // How far apart the two lie across the direction: 0 when they share a row (or column).
    const float gap = horizontal ? std::max(0.0f, std::max(a.y, b.y) - std::min(a.y + a.h, b.y + b.h))
                                 : std::max(0.0f, std::max(a.x, b.x) - std::min(a.x + a.w, b.x + b.w));
    const float off = horizontal ? std::fabs(CentreY(b) - CentreY(a)) : std::fabs(CentreX(b) - CentreX(a));
    const float score = along + 2 * gap + 0.25f * off;
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

void UiFocus::Step(const Scene&, float deltaTime) {
  State& s = F();
  s.took = false;
  // `entered` is cleared first because Live reads it in the two statements that follow.
  if (s.entered && !Shown(s.entered)) s.entered = nullptr;
  std::erase_if(s.stack, [](const UiFocusScope* sc) { return !Live(sc); });
  for (UiFocusScope* sc : s.registry)
    if (Live(sc) && std::find(s.stack.begin(), s.stack.end(), sc) == s.stack.end()) s.stack.push_back(sc);

  UiFocusScope* cur = nullptr;
  std::vector<UiButton*> buttons;
  for (auto it = s.stack.rbegin(); it != s.stack.rend(); ++it) {
    buttons = ButtonsOf(*it);
    if (!buttons.empty()) {
      cur = *it;
      break;
    }
  }
  const int dx = static_cast<int>(Input::GetAxisRaw("Horizontal"));
  const int dy = static_cast<int>(Input::GetAxisRaw("Vertical"));
  const bool cameUp = cur != s.current;
  if (cameUp) {
    s.current = cur;
    s.focused = cur ? FirstOf(cur, buttons) : nullptr;
    if (cur && cur->returnTo) {
      if (std::find(buttons.begin(), buttons.end(), cur->returnTo) != buttons.end())
        s.focused = cur->returnTo;
      cur->returnTo = nullptr;
    }
    // A direction held from before the panel came up moves nothing until it repeats.
    s.lastDx = dx;
    s.lastDy = dy;
    s.repeat = kRepeatDelay;
    s.hadRect = false;
  }
  const InputDevice device = Input::lastDevice();
  const bool keyed = device == InputDevice::Keyboard || device == InputDevice::Controller;
  if (!cur) {
    s.shown = false;
    s.lastDx = dx;
    s.lastDy = dy;
    return;
  }
  std::vector<Rect> rects;
  rects.reserve(buttons.size());
  for (const UiButton* b : buttons) rects.push_back(RectOf(b));
  auto indexOf = [&](const UiButton* b) {
    auto it = std::find(buttons.begin(), buttons.end(), b);
    return it == buttons.end() ? -1 : static_cast<int>(it - buttons.begin());
  };
  if (indexOf(s.focused) < 0) {
    // The focused button went (or can no longer be pressed): the nearest one takes over.
    s.focused = FirstOf(cur, buttons);
    if (s.hadRect) {
      float best = std::numeric_limits<float>::infinity();
      for (size_t i = 0; i < buttons.size(); ++i) {
        const float d =
            std::hypot(CentreX(rects[i]) - CentreX(s.focusRect), CentreY(rects[i]) - CentreY(s.focusRect));
        if (d < best) {
          best = d;
          s.focused = buttons[i];
        }
      }
    }
  }

  int mx = 0, my = 0;
  if (dx == 0 && dy == 0) {
    // A key that went down and up before this frame read it was never held: one step.
    auto tapped = [](Key a, Key b) {
      return (Input::GetKeyDown(a) && !Input::GetKey(a)) || (Input::GetKeyDown(b) && !Input::GetKey(b));
    };
    // On the frame a panel comes up, the tap may be the one that opened it.
    if (!cameUp) {
      mx = (tapped(Key::Right, Key::D) ? 1 : 0) - (tapped(Key::Left, Key::A) ? 1 : 0);
      my = (tapped(Key::Up, Key::W) ? 1 : 0) - (tapped(Key::Down, Key::S) ? 1 : 0);
    }
  } else {
    // A changed direction steps at once, then waits kRepeatDelay: holding right moves at 0, about
    // 0.4 and about 0.52 seconds, each repeat landing on the first frame past its wait.
    if (dx != s.lastDx || dy != s.lastDy) {
      mx = dx;
      my = dy;
      s.repeat = kRepeatDelay;
    } else if ((s.repeat -= deltaTime) <= 0) {
      mx = dx;
      my = dy;
      s.repeat = kRepeatPeriod;
    }
  }
  // Updated before the hold check, so a direction pressed during a hold and still down afterwards
  // does not count as new.
  s.lastDx = dx;
  s.lastDy = dy;
  if (s.held) {
    s.took = true;
    return;
  }
  if (mx != 0 || my != 0) {
    s.took = true;
    // The first key after the mouse only shows where the focus is.
    if (s.shown && mx != 0 && s.focused && s.focused->onAdjust) {
      auto adjust = s.focused->onAdjust;
      adjust(mx);
    } else if (s.shown) {
      if (mx != 0) my = 0;
      const int next = Neighbour(rects, indexOf(s.focused), mx, my);
      if (next >= 0) s.focused = buttons[static_cast<size_t>(next)];
    }
  }
  s.shown = keyed && s.focused;
  if (s.focused) {
    // Kept for the next frame: if this button vanishes, the focus goes to the one nearest its old
    // place.
    s.focusRect = RectOf(s.focused);
    s.hadRect = true;
  }

  const bool press =
      Input::GetKeyDown(Key::Enter) || Input::GetKeyDown(Key::Space) || Input::GetPadButtonDown(PadButton::A);
  const bool back = Input::GetKeyDown(Key::Escape) || Input::GetKeyDown(Key::Backspace) ||
                    Input::GetPadButtonDown(PadButton::B) || (cur->backKey && cur->backKey());
  if (press && s.focused) {
    s.took = true;
    s.focused->Press();
  } else if (back) {
    s.took = true;
    // onBack also runs when a back button is set but cannot be pressed now, since Press then
    // returns false without calling a handler.
    if (!cur->back || !cur->back->Press()) Call(cur->onBack);
  }
}

}  // namespace underdig::engine
