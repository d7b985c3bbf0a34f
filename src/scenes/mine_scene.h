#pragma once

namespace underdig {

namespace engine {
class Scene;
}

// The game scene "Mine": parcel pool, parcel window with the cell pictures,
// profile, game manager and the camera.
class MineScene {
 public:
  static constexpr const char* kName = "Mine";
  static constexpr int kPoolCount = 9;  ///< nine parcels are live at most: the pool never grows

  static void Build(engine::Scene& scene);
};

}  // namespace underdig
