#include "platform/engine/scene_manager.h"

#include <map>
#include <memory>

#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/log.h"

namespace underdig::engine {

namespace {
struct State {
  std::map<std::string, SceneManager::Builder, std::less<>> builders;
  std::unique_ptr<Scene> current;
  std::string pending;
};

// Never destroyed: a process that exits without unloading (exit() called by a
// library, the display gone) must not tear the scene down after the statics
// its objects use have gone. The engine unloads it on an orderly end.
State& S() {
  static State* state = new State;
  return *state;
}
}  // namespace

void SceneManager::RegisterScene(std::string name, Builder build) {
  S().builders[std::move(name)] = std::move(build);
}

bool SceneManager::HasScene(std::string_view name) { return S().builders.find(name) != S().builders.end(); }

void SceneManager::LoadScene(std::string_view name) {
  if (!HasScene(name)) {
    Log::Warning("SceneManager:LoadScene : unknown scene " + std::string(name));
    return;
  }
  S().pending = name;
}

const std::string& SceneManager::PendingScene() { return S().pending; }

Scene* SceneManager::Current() { return S().current.get(); }

void SceneManager::DontDestroyOnLoad(SceneObject* object) {
  if (object) object->Root()->kept_ = true;
}

SceneObject* SceneManager::Find(std::string_view name) {
  return S().current ? S().current->Find(name) : nullptr;
}

bool SceneManager::ApplyPendingLoad() {
  State& s = S();
  if (s.pending.empty()) return false;
  std::string name = std::move(s.pending);
  s.pending.clear();
  auto next = std::make_unique<Scene>(name);
  std::unique_ptr<Scene> old = std::move(s.current);
  if (old) old->MoveKeptInto(*next);
  // The new scene is current before the old one goes, so destructors that
  // look at the current scene find a live one.
  s.current = std::move(next);
  old.reset();
  auto it = s.builders.find(name);
  if (it != s.builders.end() && it->second) {
    Builder build = it->second;  // a builder may register scenes
    Scene::AwakeBatch batch(*s.current);
    build(*s.current);
  }
  return true;
}

void SceneManager::Unload() {
  State& s = S();
  s.pending.clear();
  s.current.reset();
}

}  // namespace underdig::engine
