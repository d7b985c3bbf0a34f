#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/vec2.h"
#include "platform/engine/vec3.h"

namespace underdig::engine {

class Scene;

// A node of the scene tree. Made by Scene::CreateObject, owned by its scene,
// removed by Scene::Destroy. Position and scale are relative to the parent:
// world position = parent's world position + parent's world scale * local
// position (z is added, never scaled); a negative scale mirrors the object
// and everything under it.
class SceneObject {
 public:
  SceneObject(Scene* scene, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  std::string name;
  Vec3 localPosition;     ///< world units, relative to the parent
  Vec2 localScale{1, 1};  ///< factor; negative mirrors

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active) { activeSelf_ = active; }

  SceneObject* Parent() const { return parent_; }
  const std::vector<SceneObject*>& Children() const { return children_; }
  // Moves this object to the end of p's children (p may be nullptr: a root).
  // With keepWorldPosition the local position and scale are recomputed so that
  // the object stays where it is. Refuses (with a warning) a parent inside
  // this object's own subtree or in another scene.
  void SetParent(SceneObject* p, bool keepWorldPosition = false);
  SceneObject* Root();

  Vec3 WorldPosition() const;
  void SetWorldPosition(Vec3 position);
  Vec2 WorldScale() const;  ///< product of the scales up to the root

  // Creates a T owned by this object. A Behaviour gets Awake at once, or
  // right after the builder returns when created by a scene builder or prefab.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  // First component of type T (or derived from T), nullptr when none.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // Every component of type T in the order they were added.
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    return found;
  }
  // First in the parent chain starting with this object itself.
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // The Kind bits component i (of Components()) gave when it was attached,
  // so a frame's walk need not ask each component what it is.
  unsigned KindsOf(std::size_t i) const { return componentKinds_[i]; }
  // The first component of that kind (one bit), nullptr when none: the
  // engine's walks use it where T is the class that gives that bit.
  template <class T>
  T* FirstOfKind(Component::Kind kind) const {
    if (!Has(kind)) return nullptr;
    for (std::size_t i = 0; i < components_.size(); ++i)
      if (componentKinds_[i] & kind) return static_cast<T*>(components_[i].get());
    return nullptr;
  }

  // A descendant with this name, children before grandchildren; nullptr when none.
  SceneObject* FindChild(std::string_view childName) const;

  Scene& GetScene() const { return *scene_; }
  bool IsDestroyPending() const { return destroyPending_; }

  // The kinds of the components the object holds (Component::Kind bits).
  using Kind = Component::Kind;
  using enum Component::Kind;
  bool Has(unsigned kinds) const { return (kinds_ & kinds) != 0; }
  // UI components on this object and all below it; zero lets a walk skip the tree.
  int UiInTree() const { return uiInTree_; }

 private:
  friend class Scene;
  friend class SceneManager;
  void Attach(std::unique_ptr<Component> component);
  void AddUiCount(int delta);  ///< on this object and its ancestors

  Scene* scene_;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<unsigned> componentKinds_;  ///< by component, as components_
  bool activeSelf_ = true;
  bool destroyPending_ = false;
  bool kept_ = false;  ///< survives scene loads
  long serial_ = 0;    ///< creation order
  unsigned kinds_ = 0;
  int uiInTree_ = 0;
};

}  // namespace underdig::engine
