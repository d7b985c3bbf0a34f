#pragma once

namespace underdig::engine {

class SceneObject;

// Anything attached to a scene object. The object owns its components and
// destroys them with itself.
class Component {
 public:
  // What the frame's walks look for, so that they skip objects without it
  // instead of asking every component of every cell what it is. The walks
  // take a component of kind kSprite for a SpriteRenderer and one of kAudio
  // for an AudioSource: only those classes (and theirs) give these bits.
  enum Kind : unsigned {
    kSprite = 1,
    kUiRect = 2,
    kUiImage = 4,
    kUiText = 8,
    kUiButton = 16,
    kUi = kUiRect | kUiImage | kUiText | kUiButton,
    kAudio = 32
  };

  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // The kind bits of this component; none for plain logic.
  virtual unsigned Kinds() const { return 0; }

  SceneObject* gameObject = nullptr;  ///< owner, set before Awake
  bool enabled = true;                ///< a disabled component is not updated, drawn or heard

 protected:
  friend class SceneObject;
  // Called once, right after the object took the component and set gameObject.
  virtual void OnAttach() {}
};

}  // namespace underdig::engine
