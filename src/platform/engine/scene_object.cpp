/*
 * Keeps the links, transforms and component bookkeeping of one node in the scene tree. World
 * values are computed by walking up the parents on each call, so nothing needs refreshing after a
 * local change. The UI count is instead stored on every ancestor, so SetParent and Attach must
 * update it along the whole chain.
 */
#include "platform/engine/scene_object.h"

#include <algorithm>
#include <deque>

#include "platform/engine/scene.h"
#include "platform/log.h"

namespace underdig::engine {

SceneObject::SceneObject(Scene* scene, std::string objectName) : name(std::move(objectName)), scene_(scene) {}

// The scene unlinks the tree before it deletes objects, so nothing to undo here.
SceneObject::~SceneObject() = default;

bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

SceneObject* SceneObject::Root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

void SceneObject::SetParent(SceneObject* p, bool keepWorldPosition) {
  if (p == parent_) return;
  // Starts at p itself, so making an object its own parent is refused too.
  for (SceneObject* a = p; a; a = a->parent_) {
    if (a == this) {
      Log::Warning("SceneObject:SetParent : " + name + " cannot go under its own child " + p->name);
      return;
    }
  }
  if (p && p->scene_ != scene_) {
    Log::Warning("SceneObject:SetParent : " + p->name + " is in another scene");
    return;
  }
  // Read before relinking, because both values depend on the old parent.
  const Vec3 world = WorldPosition();
  const Vec2 worldScale = WorldScale();
  const int ui = uiInTree_;
  if (parent_) {
    std::erase(parent_->children_, this);
    parent_->AddUiCount(-ui);
  }
  parent_ = p;
  if (p) {
    p->children_.push_back(this);
    p->AddUiCount(ui);
  }
  scene_->Changed();
  if (keepWorldPosition) {
    const Vec2 ps = p ? p->WorldScale() : Vec2{1, 1};
    // A world scale of 2 under a parent scale of 4 becomes a local 0.5; under a zero scale the old
    // local value stays.
    if (ps.x != 0) localScale.x = worldScale.x / ps.x;
    if (ps.y != 0) localScale.y = worldScale.y / ps.y;
    SetWorldPosition(world);
  }
}

Vec2 SceneObject::WorldScale() const {
  Vec2 s = localScale;
  for (const SceneObject* o = parent_; o; o = o->parent_) s = {s.x * o->localScale.x, s.y * o->localScale.y};
  return s;
}

Vec3 SceneObject::WorldPosition() const {
  if (!parent_) return localPosition;
  const Vec3 pw = parent_->WorldPosition();
  const Vec2 ps = parent_->WorldScale();
  // With the parent at x 10 and scale 2, a local x of 3 lands at 16.
  return {pw.x + ps.x * localPosition.x, pw.y + ps.y * localPosition.y, pw.z + localPosition.z};
}

void SceneObject::SetWorldPosition(Vec3 position) {
  if (!parent_) {
    localPosition = position;
    return;
  }
  const Vec3 pw = parent_->WorldPosition();
  const Vec2 ps = parent_->WorldScale();
  // Under a zero scale every local x maps to one point: keep the old one.
  if (ps.x != 0) localPosition.x = (position.x - pw.x) / ps.x;
  if (ps.y != 0) localPosition.y = (position.y - pw.y) / ps.y;
  localPosition.z = position.z - pw.z;
}

SceneObject* SceneObject::FindChild(std::string_view childName) const {
  // A queue gives level order: all children are checked before any grandchild.
  std::deque<const SceneObject*> queue(children_.begin(), children_.end());
  while (!queue.empty()) {
    const SceneObject* o = queue.front();
    queue.pop_front();
    if (o->name == childName && !o->destroyPending_) return const_cast<SceneObject*>(o);
    queue.insert(queue.end(), o->children_.begin(), o->children_.end());
  }
  return nullptr;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
  component->gameObject = this;
  Component* raw = component.get();
  components_.push_back(std::move(component));
  const unsigned kinds = raw->Kinds();
  // Pushed together with the component, as KindsOf uses the same index for both lists.
  componentKinds_.push_back(kinds);
  kinds_ |= kinds;
  scene_->Changed();
  if (kinds & kUi) AddUiCount(1);
  // Last, so the hook finds the object, its kinds and its counts already up to date.
  raw->OnAttach();
}

void SceneObject::AddUiCount(int delta) {
  if (delta == 0) return;
  for (SceneObject* o = this; o; o = o->parent_) o->uiInTree_ += delta;
}

}  // namespace underdig::engine
