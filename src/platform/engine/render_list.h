#pragma once
#include <cstdint>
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

  // Sorting moves only these small keys; the world's commands stay where they were made.
  struct SortKey {
    int layer;
    int order;
    float z;
    std::uint32_t index;  ///< into the world's commands; also the creation-order tie break
  };

 private:
  std::vector<SortKey> keys_;  ///< kept between frames to save allocations
  std::vector<DrawCommand> world_;
};

}  // namespace underdig::engine
