#pragma once

namespace underdig {

// The host's word that the game went out of sight (a browser tab hidden, or
// the browser minimised): the game pauses as its pause button would, so the
// player comes back to a pause menu, not to a robot that drove on. True for
// the one frame whose events said so.
class AppVisibility {
 public:
  static void BeginFrame();  ///< host: a new frame's events follow
  static void SetHidden();   ///< host: the window was hidden
  static bool HiddenThisFrame();

 private:
  static bool hidden_;
};

}  // namespace underdig
