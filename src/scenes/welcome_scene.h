#pragma once

namespace underdig {

namespace engine {
class Scene;
}

// The first scene, "Welcome": the three save slots over a view of the surface.
class WelcomeScene {
 public:
  static constexpr const char* kName = "Welcome";

  static void Build(engine::Scene& scene);
};

}  // namespace underdig
