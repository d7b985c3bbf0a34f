#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/prefab.h"

namespace underdig::engine {

class AudioSource;
class Behaviour;
class SceneObject;

// The objects of one loaded scene, in creation order, with the behaviours in
// the order they were added. Objects kept across loads move into the next scene.
class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }

  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  // Runs prefab and defers the Awake of what it built until it returns.
  SceneObject* Instantiate(const Prefab& prefab, SceneObject* parent = nullptr);
  // The object and everything under it go at the end of the frame; until then
  // they get no more calls and are not found by name. Null is ignored.
  void Destroy(SceneObject* object);

  // First object with this name in creation order (inactive ones too).
  SceneObject* Find(std::string_view name) const;
  // Roots in creation order (for drawing and walking the tree); kept
  // between frames and made again only after the tree changed.
  const std::vector<SceneObject*>& Roots() const;
  // Every AudioSource in creation order of their objects (kept objects
  // included); kept the same way.
  const std::vector<AudioSource*>& AudioSources() const;
  // Objects were made, moved, destroyed or given components.
  void Changed() { ++changes_; }
  const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }
  const std::vector<Behaviour*>& Behaviours() const { return behaviours_; }

  // While held, new behaviours wait for their Awake until the last batch ends.
  class AwakeBatch {
   public:
    explicit AwakeBatch(Scene& scene);
    ~AwakeBatch();
    AwakeBatch(const AwakeBatch&) = delete;
    AwakeBatch& operator=(const AwakeBatch&) = delete;

   private:
    Scene& scene_;
  };

  // A scene that gets ready over several frames (a new game's world is made
  // before it can be played): while held, each frame runs the hold's step in
  // place of the pointer, the keys, the updates and the routines, and the
  // screen keeps the last frame drawn before. The frame whose step returns
  // true goes on as an ordinary frame.
  void Hold(std::function<bool()> step);
  bool Held() const { return static_cast<bool>(hold_); }

  // Frame runner.
  void RunStarts();
  // The hold's step, when held; true when the frame's play may run.
  bool RunHold();
  void RunUpdates();
  void RunRoutines(long frame, float deltaTime);
  void FlushDestroyed();
  // Moves the objects marked to be kept (and their trees) into next.
  void MoveKeptInto(Scene& next);

 private:
  friend class Behaviour;
  void AddBehaviour(Behaviour* behaviour);
  void MarkDestroy(SceneObject* object);
  void FlushAwakes();
  static void DestroyAll(std::vector<std::unique_ptr<SceneObject>>& doomed);

  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Behaviour*> behaviours_;
  std::vector<Behaviour*> awakeQueue_;
  std::function<bool()> hold_;
  int batchDepth_ = 0;
  bool pendingDestroy_ = false;
  long nextSerial_ = 1;
  unsigned long changes_ = 1;  ///< counts changes of the tree
  mutable std::vector<SceneObject*> roots_;
  mutable unsigned long rootsAt_ = 0;  ///< changes_ when roots_ was made
  mutable std::vector<AudioSource*> audioSources_;
  mutable unsigned long audioSourcesAt_ = 0;
};

}  // namespace underdig::engine
