#pragma once

namespace underdig {

namespace engine {
class Scene;
}

// The game scene "Mine": the world with its parcel window, the robot on the
// surface with the five buildings and the sky, the camera, the heads-up
// display, the button bar and the dialogs, and the managers that run them.
class MineScene {
 public:
  static constexpr const char* kName = "Mine";
  static constexpr int kPoolCount = 9;  ///< nine parcels are live at most: the pool never grows

  // Developer options of the build of the next scene.
  struct Options {
    bool freeCamera = false;  ///< a world viewer: the arrow keys pan the camera, no robot
    bool arrows = false;      ///< the on-screen arrows also on a desktop host
  };
  static Options options;

  static void Build(engine::Scene& scene);
};

}  // namespace underdig
