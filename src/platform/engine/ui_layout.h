#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/vec2.h"

namespace underdig::engine {

class Scene;

// The size in screen pixels of a text as the host draws it at a pixel size.
// The SDL host's TextCache::Measure gives it, also without a window:
//   sdl::TextCache fonts(nullptr, "");
//   auto measure = [&](const std::string& t, float px) {
//     const auto e = fonts.Measure(t, static_cast<int>(std::lround(px)));
//     return Vec2{float(e.width), float(e.height)};
//   };
using TextMeasure = std::function<Vec2(const std::string& text, float pixelSize)>;

// What is wrong with the scene's interface on a window of w x h pixels, one
// line per fault, each naming the objects by their path ("maGas/btnOk"):
// - a control (an active rectangle with an enabled UiButton, UiText or
//   UiImage) lying partly outside the window (0.5 px allowed for rounding);
// - two active buttons overlapping by more than 1 px each way;
// - two boxes (active buttons and framed images) that do not overlap but
//   touch: edge to edge, or less than 2 px apart;
// - two non-empty texts overlapping the same way, unless one lies below the
//   other's object or both sit on the same button (a caption and its count).
// - a button or a framed box on a framed panel (an "ma..." object with a
//   nine-slice picture) that reaches into the panel's frame; with a measure,
//   a text drawn there too;
// - with a measure, a text whose drawn picture is wider or taller than its
//   rectangle (by more than 0.5 px): it would spill out of its label or button.
// A sliding panel (an object named "ma...") that is wholly outside the window
// is slid away: it and everything on it are left out. Empty when all is well.
//
// It lays out for w x h as given; a scene that reacts to the window (panels
// that slide by screen pixels) should have seen that size in Input and been
// stepped before the check.
std::vector<std::string> LayoutProblems(const Scene& scene, float w, float h,
                                        const TextMeasure& measure = {});

}  // namespace underdig::engine
