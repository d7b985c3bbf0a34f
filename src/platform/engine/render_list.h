#pragma once
#include <vector>

#include "platform/engine/color.h"
#include "platform/engine/draw_command.h"

namespace underdig::engine {

class Scene;

// Everything one frame shows, in drawing order: the world's sprites through
// Camera::main, sorted back to front and culled to the screen, then the UI
// in hierarchy order. Hosts only execute it; tests read it.
class RenderList {
 public:
  int screenWidth = 0;   ///< pixels
  int screenHeight = 0;  ///< pixels
  Color clearColor{0, 0, 0, 1};
  std::vector<DrawCommand> commands;

  void Build(const Scene& scene, int width, int height);
  void Clear() { commands.clear(); }
};

}  // namespace underdig::engine
