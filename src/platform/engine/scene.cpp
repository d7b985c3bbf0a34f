/*
 * Holds a scene's objects and takes their behaviours through Awake, Start, Update, routines and
 * removal. Destroy only marks a subtree; FlushDestroyed later unlinks, forgets and deletes it, so
 * behaviours_ never shrinks while a pass walks it by index. The behaviour lists hold plain
 * pointers into components that the objects own, so they are purged before those objects go.
 * Changes to the tree bump changes_, which tells Roots and AudioSources to rebuild their lists on
 * the next call.
 */
#include "platform/engine/scene.h"

#include <algorithm>

#include "platform/engine/audio_source.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/scene_object.h"
#include "platform/log.h"

namespace underdig::engine {

// Components first, all of them, then the objects: a destructor may still
// look at its object, its parent or a sibling that goes in the same batch.
void Scene::DestroyAll(std::vector<std::unique_ptr<SceneObject>>& doomed) {
  // Backwards through objects and components alike, so what was added last goes first;
  // componentKinds_ shrinks in step to keep its indexes matching.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    auto& comps = (*it)->components_;
    while (!comps.empty()) {
      comps.pop_back();
      (*it)->componentKinds_.pop_back();
    }
  }
  doomed.clear();
}

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
  // These pointers would dangle once the components below are deleted.
  behaviours_.clear();
  awakeQueue_.clear();
  // Emptying objects_ first means a destructor that calls Find gets nullptr instead of an object
  // on its way out.
  std::vector<std::unique_ptr<SceneObject>> doomed = std::move(objects_);
  objects_.clear();
  DestroyAll(doomed);
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
  objects_.push_back(std::make_unique<SceneObject>(this, std::move(name)));
  SceneObject* o = objects_.back().get();
  o->serial_ = nextSerial_++;
  Changed();
  if (parent) o->SetParent(parent);
  return o;
}

SceneObject* Scene::Instantiate(const Prefab& prefab, SceneObject* parent) {
  if (!prefab) {
    Log::Warning("Scene:Instantiate : empty prefab");
    return nullptr;
  }
  // Ends after the prefab has returned. Inside a scene builder the depth goes from 1 to 2 and back
  // to 1, so the Awakes wait for the builder's own batch.
  AwakeBatch batch(*this);
  return prefab(*this, parent);
}

void Scene::Destroy(SceneObject* object) {
  if (!object) return;
  MarkDestroy(object);
}

void Scene::MarkDestroy(SceneObject* object) {
  object->destroyPending_ = true;
  pendingDestroy_ = true;
  for (SceneObject* c : object->children_) MarkDestroy(c);
}

SceneObject* Scene::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->name == name && !o->destroyPending_) return o.get();
  return nullptr;
}

const std::vector<SceneObject*>& Scene::Roots() const {
  // changes_ starts at 1 and rootsAt_ at 0, so the first call always builds the list. A caller's
  // reference sees new contents after a later rebuild.
  if (rootsAt_ != changes_) {
    roots_.clear();
    for (const auto& o : objects_)
      if (!o->parent_) roots_.push_back(o.get());
    rootsAt_ = changes_;
  }
  return roots_;
}

const std::vector<AudioSource*>& Scene::AudioSources() const {
  if (audioSourcesAt_ != changes_) {
    audioSources_.clear();
    for (const auto& o : objects_) {
      if (!o->Has(SceneObject::kAudio)) continue;
      // The cast is unchecked: it relies on only AudioSource components giving the kAudio bit.
      for (std::size_t i = 0; i < o->Components().size(); ++i)
        if (o->KindsOf(i) & SceneObject::kAudio)
          audioSources_.push_back(static_cast<AudioSource*>(o->Components()[i].get()));
    }
    audioSourcesAt_ = changes_;
  }
  return audioSources_;
}

void Scene::AddBehaviour(Behaviour* behaviour) {
  behaviours_.push_back(behaviour);
  if (batchDepth_ > 0) {
    awakeQueue_.push_back(behaviour);
    return;
  }
  behaviour->awoken_ = true;
  behaviour->Awake();
}

Scene::AwakeBatch::AwakeBatch(Scene& scene) : scene_(scene) { ++scene_.batchDepth_; }

Scene::AwakeBatch::~AwakeBatch() {
  if (--scene_.batchDepth_ == 0) scene_.FlushAwakes();
}

void Scene::FlushAwakes() {
  // Awake may build more; with the batch over those wake at once.
  std::vector<Behaviour*> queue = std::move(awakeQueue_);
  awakeQueue_.clear();
  for (Behaviour* b : queue) {
    // An earlier Awake in this queue may have destroyed this one's object.
    if (b->awoken_ || b->gameObject->destroyPending_) continue;
    b->awoken_ = true;
    b->Awake();
  }
}

namespace {
bool Runnable(const Behaviour* b) {
  return b->enabled && !b->gameObject->IsDestroyPending() && b->gameObject->ActiveInHierarchy();
}
}  // namespace

void Scene::RunStarts() {
  // By index: a Start may create objects; those start in this pass too.
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    // The pointer is copied out because Start may add behaviours and move the vector. With 3
    // behaviours, one added by the second Start gets index 3 and is reached, as size() is read
    // again.
    Behaviour* b = behaviours_[i];
    if (b->started_ || !b->awoken_ || !Runnable(b)) continue;
    b->started_ = true;
    b->Start();
  }
}

void Scene::Hold(std::function<bool()> step) { hold_ = std::move(step); }

bool Scene::RunHold() {
  if (!hold_) return true;
  // The step may hold again with another step; that one is kept.
  std::function<bool()> step = std::move(hold_);
  // A moved-from function has no defined value; null makes the checks below see only a hold set by
  // the step itself.
  hold_ = nullptr;
  const bool ready = step();
  if (!ready && !hold_) hold_ = std::move(step);
  // A step that returns true but holds again still keeps the frame from playing.
  return ready && !hold_;
}

void Scene::RunUpdates() {
  // Behaviours created during this pass have not started: they run next frame.
  const std::size_t count = behaviours_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Behaviour* b = behaviours_[i];
    if (b->started_ && Runnable(b)) b->Update();
  }
}

void Scene::RunRoutines(long frame, float deltaTime) {
  const std::size_t count = behaviours_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Behaviour* b = behaviours_[i];
    // Unlike Runnable this ignores enabled, so routines of a disabled behaviour go on.
    if (!b->gameObject->IsDestroyPending() && b->gameObject->ActiveInHierarchy())
      b->TickRoutines(frame, deltaTime);
  }
}

void Scene::FlushDestroyed() {
  // Destructors may destroy more; go on until nothing is pending.
  while (pendingDestroy_) {
    // Lowered before the work, so a Destroy called from a destructor raises it again and brings
    // another round.
    pendingDestroy_ = false;
    for (const auto& o : objects_) {
      if (!o->destroyPending_) continue;
      // Only the top of a doomed subtree is unlinked; its count already includes everything below,
      // so its ancestors lose the whole amount once.
      if (o->parent_ && !o->parent_->destroyPending_) {
        std::erase(o->parent_->children_, o.get());
        o->parent_->AddUiCount(-o->uiInTree_);
      }
    }
    // Must come before DestroyAll, since the test reads each behaviour's object.
    std::erase_if(behaviours_, [](Behaviour* b) { return b->gameObject->destroyPending_; });
    std::erase_if(awakeQueue_, [](Behaviour* b) { return b->gameObject->destroyPending_; });
    std::vector<std::unique_ptr<SceneObject>> doomed;
    std::vector<std::unique_ptr<SceneObject>> kept;
    // Both halves keep creation order, which Find and Roots depend on.
    for (auto& o : objects_) (o->destroyPending_ ? doomed : kept).push_back(std::move(o));
    objects_ = std::move(kept);
    Changed();
    DestroyAll(doomed);
  }
}

void Scene::MoveKeptInto(Scene& next) {
  std::vector<std::unique_ptr<SceneObject>> stay;
  for (auto& o : objects_) {
    if (o->Root()->kept_) {
      o->scene_ = &next;
      // Renumbered from the next scene's counter, so serials there stay unique and rise with the
      // list order.
      o->serial_ = next.nextSerial_++;
      next.objects_.push_back(std::move(o));
    } else {
      stay.push_back(std::move(o));
    }
  }
  objects_ = std::move(stay);
  Changed();
  next.Changed();
  std::vector<Behaviour*> stayBehaviours;
  // The scene_ pointers set above decide the side; both lists keep their order.
  for (Behaviour* b : behaviours_)
    (b->gameObject->scene_ == &next ? next.behaviours_ : stayBehaviours).push_back(b);
  behaviours_ = std::move(stayBehaviours);
}

}  // namespace underdig::engine
