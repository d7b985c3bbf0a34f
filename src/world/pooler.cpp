/*
 * Hands out disabled objects by searching round the member list, starting just after the one given
 * last, and adds a copy when none is free.
 */
#include "world/pooler.h"

#include "platform/engine/scene_object.h"
#include "platform/log.h"

namespace underdig {

engine::SceneObject* Pooler::MakeCopy(engine::SceneObject* parent) {
  engine::SceneObject* go = gameObject->GetScene().Instantiate(prefab, parent);
  go->SetActive(false);
  return go;
}

void Pooler::Fill() {
  // Without a template filled_ stays false, so a later call can still fill the pool.
  if (filled_ || !goBase) return;
  filled_ = true;
  for (int k = 1; k < iPoolCount; ++k) list.push_back(MakeCopy(gameObject));
  goBase->SetActive(false);
  goBase->SetParent(gameObject);
  list.push_back(goBase);
}

engine::SceneObject* Pooler::GetGo() {
  Fill();
  const int n = static_cast<int>(list.size());
  for (int k = 0; k < n; ++k) {
    // With three members and iLast 0, the order tried is 1, 2, 0.
    iLast = (iLast + 1) % n;
    engine::SceneObject* go = list[static_cast<size_t>(iLast)];
    if (!go->ActiveSelf()) return go;
  }
  Log::Info("not enough pool : " + (goBase ? goBase->name : std::string()));
  engine::SceneObject* go = MakeCopy(gameObject->Parent());
  list.push_back(go);
  iLast = static_cast<int>(list.size()) - 1;
  return go;
}

}  // namespace underdig
