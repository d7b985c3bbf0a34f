#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace underdig::engine {

class Scene;
class SceneObject;

// Named scenes and the one loaded now. A load asked for during a frame
// happens at its end: the old scene's objects are destroyed (except kept
// ones, which move into the new scene first), then the builder fills the new
// one. Behaviours it creates get Awake when the builder returns and Start at
// the next frame.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  // A second registration of a name replaces the builder.
  static void RegisterScene(std::string name, Builder build);
  static bool HasScene(std::string_view name);
  // Asks for a load at the end of the frame; asking again for the scene that
  // is already pending changes nothing, another name replaces the request.
  // An unknown name is logged and ignored.
  static void LoadScene(std::string_view name);
  static const std::string& PendingScene();  ///< empty when no load is pending
  static Scene* Current();
  // Keeps the object's whole tree (from its root) across loads.
  static void DontDestroyOnLoad(SceneObject* object);
  // First object with this name in the current scene, nullptr when none.
  static SceneObject* Find(std::string_view name);

  // Frame runner: carries out a pending load; true when one happened.
  static bool ApplyPendingLoad();
  // Destroys the current scene with every object (kept ones too) and drops
  // any pending load. Registrations stay.
  static void Unload();
};

}  // namespace underdig::engine
