#pragma once
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/scene.h"

namespace underdig {

// A pool of copies of one template object. A member is free while its object
// is disabled; the pool grows by one copy whenever every member is in use.
class Pooler : public engine::Behaviour {
 public:
  engine::SceneObject* goBase = nullptr;   ///< the template; itself the last member
  int iPoolCount = 1;                      ///< members at start, template included
  std::vector<engine::SceneObject*> list;  ///< members in creation order
  int iLast = 0;                           ///< index of the member handed out last
  engine::Prefab prefab;                   ///< builds one more copy of goBase

  void Start() override { Fill(); }
  // Makes the copies; runs once, however often it is called, so the window can
  // ask for it before its first use whatever the start order.
  void Fill();
  // A free member, still disabled: the caller enables it.
  engine::SceneObject* GetGo();

 private:
  engine::SceneObject* MakeCopy(engine::SceneObject* parent);
  bool filled_ = false;
};

}  // namespace underdig
