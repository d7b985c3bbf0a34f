#pragma once
#include <functional>

namespace underdig::engine {

class Scene;
class SceneObject;

// Builds an object tree under parent and returns its root: the engine's form
// of cloning a template object. Run it through Scene::Instantiate so that the
// new behaviours get Awake after all their fields are set.
using Prefab = std::function<SceneObject*(Scene&, SceneObject* parent)>;

}  // namespace underdig::engine
