#pragma once

namespace underdig::engine {
class Scene;
}

namespace underdig {

// "Gallery": every picture of the game at zoom, with a few pulsing buttons
// and the music playing. A place to look at the art and sounds on their own.
class GalleryScene {
 public:
  static constexpr const char* kName = "Gallery";
  static void Build(engine::Scene& scene);
};

}  // namespace underdig
