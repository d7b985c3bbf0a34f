#pragma once
#include <string>
#include <vector>

namespace underdig::engine {

class Scene;

// What is wrong with the scene's interface on a window of w x h pixels, one
// line per fault, each naming the objects by their path ("maGas/btnOk"):
// - a control (an active rectangle with an enabled UiButton, UiText or
//   UiImage) lying partly outside the window (0.5 px allowed for rounding);
// - two active buttons overlapping by more than 1 px each way;
// - two non-empty texts overlapping the same way, unless one lies below the
//   other's object or both sit on the same button (a caption and its count).
// A sliding panel (an object named "ma...") that is wholly outside the window
// is slid away: it and everything on it are left out. Empty when all is well.
//
// It lays out for w x h as given; a scene that reacts to the window (panels
// that slide by screen pixels) should have seen that size in Input and been
// stepped before the check.
std::vector<std::string> LayoutProblems(const Scene& scene, float w, float h);

}  // namespace underdig::engine
