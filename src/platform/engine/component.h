#pragma once

namespace underdig::engine {

class SceneObject;

// Anything attached to a scene object. The object owns its components and
// destroys them with itself.
class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject* gameObject = nullptr;  ///< owner, set before Awake
  bool enabled = true;                ///< a disabled component is not updated, drawn or heard
};

}  // namespace underdig::engine
