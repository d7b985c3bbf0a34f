/*
 * Lays the interface out for a given window size and lists what would look broken, one line per
 * fault. A single walk over the UI nodes tests objects on their own and sorts buttons, boxes and
 * texts into lists; three passes over pairs then look for overlaps and for boxes that meet.
 * Slid-away panels and the insides of framed ones are noted during the walk and looked up by what
 * lies on them, so the walk has to reach a parent before its children.
 */
#include "platform/engine/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui_button.h"
#include "platform/engine/ui_image.h"
#include "platform/engine/ui_text.h"
#include "platform/engine/ui_walk.h"

namespace underdig::engine {

namespace {
constexpr float kEdgeTolerance = 0.5f;  ///< px a control may poke out (float rounding)
constexpr float kOverlapTolerance = 1;  ///< px two controls may share (touching edges)
constexpr float kMinGap = 2;            ///< px of clear space two boxes side by side need to read as two

struct Item {
  const SceneObject* object;
  Rect screen;
};

std::string PathOf(const SceneObject* o) {
  std::string path = o->name;
  for (const SceneObject* p = o->Parent(); p; p = p->Parent()) path = p->name + "/" + path;
  return path;
}

std::string Box(const Rect& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f x %.1f)", r.x, r.y, r.w, r.h);
  return buf;
}

// The shared width or height comes out negative when the boxes are apart. Spans of 0 to 100 and 99
// to 199 share exactly 1 px, which is still allowed.
bool Overlap(const Rect& a, const Rect& b) {
  const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > kOverlapTolerance && h > kOverlapTolerance;
}

// Boxes that do not overlap but meet, edge to edge or closer than kMinGap.
bool Touch(const Rect& a, const Rect& b) {
  // These are Overlap's shared sizes with the sign turned, so a pair never counts as both
  // overlapping and touching. In one row, spans of 0 to 100 and 101.5 to 200 give gx = 1.5 and a
  // negative gy; the larger is under 2, so they touch.
  const float gx = std::max(a.x, b.x) - std::min(a.x + a.w, b.x + b.w);
  const float gy = std::max(a.y, b.y) - std::min(a.y + a.h, b.y + b.h);
  if (gx < -kOverlapTolerance && gy < -kOverlapTolerance) return false;  // overlap, or one inside the other
  return std::max(gx, gy) < kMinGap;
}

bool Below(const SceneObject* o, const SceneObject* ancestor) {
  for (const SceneObject* p = o->Parent(); p; p = p->Parent())
    if (p == ancestor) return true;
  return false;
}

const SceneObject* ButtonOf(const SceneObject* o) {
  for (; o; o = o->Parent())
    if (const auto* b = o->GetComponent<UiButton>(); b && b->enabled) return o;
  return nullptr;
}

// Whether inner holds r, with the tolerance for rounding.
bool Inside(const Rect& r, const Rect& inner) {
  return r.x >= inner.x - kEdgeTolerance && r.y >= inner.y - kEdgeTolerance &&
         r.x + r.w <= inner.x + inner.w + kEdgeTolerance && r.y + r.h <= inner.y + inner.h + kEdgeTolerance;
}

template <class T>
bool HasEnabled(const SceneObject& o) {
  const T* c = o.GetComponent<T>();
  return c && c->enabled;
}
}  // namespace

std::vector<std::string> LayoutProblems(const Scene& scene, float w, float h, const TextMeasure& measure) {
  std::vector<std::string> problems;
  std::vector<Item> buttons, texts, boxes;
  std::unordered_set<const SceneObject*> slidAway;
  // The framed panels met so far: the room inside their frames.
  std::unordered_map<const SceneObject*, Rect> insides;
  // The search starts at the parent, so a panel is not tested against its own frame, and the
  // nearest framed panel wins.
  auto insideOf = [&insides](const SceneObject* o) -> const Rect* {
    for (const SceneObject* p = o->Parent(); p; p = p->Parent())
      if (auto it = insides.find(p); it != insides.end()) return &it->second;
    return nullptr;
  };
  auto reachesFrame = [&](const SceneObject* o, const Rect& r, const char* what) {
    if (const Rect* inner = insideOf(o); inner && !Inside(r, *inner))
      problems.push_back(PathOf(o) + " " + what + " " + Box(r) +
                         " reaches into the frame of its panel, inside " + Box(*inner));
  };
  WalkUi(scene, w, h, [&](const UiNode& n) {
    const SceneObject* o = n.object;
    // Each skipped object joins the set itself, so its children find it as their parent and the
    // whole branch drops out.
    if (o->Parent() && slidAway.count(o->Parent())) {
      slidAway.insert(o);
      return;
    }
    const Rect& r = n.screen;
    // rfind from position 0 tests for a name that starts with "ma". The panel must be outside
    // completely; one that still shows in part is checked like anything else.
    if (n.ownRect && o->name.rfind("ma", 0) == 0 &&
        (r.x >= w || r.y >= h || r.x + r.w <= 0 || r.y + r.h <= 0)) {
      slidAway.insert(o);
      return;
    }
    if (!n.hasRect) return;
    const bool button = HasEnabled<UiButton>(*o);
    const auto* text = o->GetComponent<UiText>();
    const bool hasText = text && text->enabled;
    if (n.ownRect && (button || hasText || HasEnabled<UiImage>(*o))) {
      if (r.x < -kEdgeTolerance || r.y < -kEdgeTolerance || r.x + r.w > w + kEdgeTolerance ||
          r.y + r.h > h + kEdgeTolerance)
        problems.push_back(PathOf(o) + " leaves the window: " + Box(r));
    }
    if (button && n.ownRect) buttons.push_back({o, r});
    if (n.ownRect) {
      const auto* img = o->GetComponent<UiImage>();
      const bool framed = img && img->enabled && img->sprite && img->border > 0;
      if (button || framed) {
        boxes.push_back({o, r});
        reachesFrame(o, r, button ? "button" : "box");
      }
      if (framed && o->name.rfind("ma", 0) == 0) {
        // The frame's thickness in screen pixels: framePixel 4 at a scale of 1.5 gives 6 px per
        // art pixel, so a border of 5 takes 30 px off each side and 60 off the width and height.
        const float px = img->pixelScale > 0 ? static_cast<float>(img->pixelScale)
                                             : std::max(1.0f, std::floor(img->framePixel * n.scale.y));
        const float f = static_cast<float>(img->border) * px;
        insides[o] = {r.x + f, r.y + f, r.w - 2 * f, r.h - 2 * f};
      }
    }
    // A text with no rectangle of its own is still listed, with the one the walk reports for it.
    // Empty texts are left out.
    if (hasText && !text->text.empty()) {
      texts.push_back({o, r});
      if (measure) {
        const Vec2 drawn = measure(text->text, text->fontSize * n.scale.y);
        // A text that spills is reported for that alone; the frame test is made only for one that
        // fits.
        if (drawn.x > r.w + kEdgeTolerance || drawn.y > r.h + kEdgeTolerance) {
          char buf[64];
          std::snprintf(buf, sizeof buf, "%.0f x %.0f", drawn.x, drawn.y);
          problems.push_back(PathOf(o) + " text \"" + text->text + "\" (" + buf + " px) spills out of " +
                             Box(r));
        } else {
          // Where the text is drawn in its rectangle: aligned across, centred up and down.
          const float x = text->align == UiText::Align::Left    ? r.x
                          : text->align == UiText::Align::Right ? r.x + r.w - drawn.x
                                                                : r.x + (r.w - drawn.x) / 2;
          // A text drawn 80 px wide in a 200 px label starts 0, 60 or 120 px in when aligned left,
          // centred or right.
          reachesFrame(o, {x, r.y + (r.h - drawn.y) / 2, drawn.x, drawn.y}, "text");
        }
      }
    }
  });
  // Starting j at i + 1 takes each pair once and keeps a button from being compared with itself.
  for (size_t i = 0; i < buttons.size(); ++i)
    for (size_t j = i + 1; j < buttons.size(); ++j)
      if (Overlap(buttons[i].screen, buttons[j].screen))
        problems.push_back("buttons " + PathOf(buttons[i].object) + " " + Box(buttons[i].screen) + " and " +
                           PathOf(buttons[j].object) + " " + Box(buttons[j].screen) + " overlap");
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j)
      if (Touch(boxes[i].screen, boxes[j].screen))
        problems.push_back("boxes " + PathOf(boxes[i].object) + " " + Box(boxes[i].screen) + " and " +
                           PathOf(boxes[j].object) + " " + Box(boxes[j].screen) + " touch");
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j) {
      const SceneObject* a = texts[i].object;
      const SceneObject* b = texts[j].object;
      if (Below(a, b) || Below(b, a)) continue;
      if (const SceneObject* btn = ButtonOf(a); btn && btn == ButtonOf(b)) continue;
      if (Overlap(texts[i].screen, texts[j].screen))
        problems.push_back("texts " + PathOf(a) + " " + Box(texts[i].screen) + " and " + PathOf(b) + " " +
                           Box(texts[j].screen) + " overlap");
    }
  return problems;
}

}  // namespace underdig::engine
