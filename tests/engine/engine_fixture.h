/*
 * Shared base for engine tests: it runs an empty scene on a headless host and records what
 * behaviours go through as text lines. AddProbe puts a Probe on a new object, the probe writes to
 * the fixture's journal, and TakeJournal hands the lines over and leaves the journal empty.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/headless/headless_host.h"

namespace underdig::engine {

// Writes "name:Event" lines into a shared journal.
struct Probe : Behaviour {
  std::vector<std::string>* journal;
  std::string tag;
  Probe(std::vector<std::string>* j, std::string t) : journal(j), tag(std::move(t)) {}
  ~Probe() override { journal->push_back(tag + ":Destroy"); }
  void Awake() override { journal->push_back(tag + ":Awake"); }
  void Start() override { journal->push_back(tag + ":Start"); }
  void Update() override { journal->push_back(tag + ":Update"); }
};

// A headless host with an empty scene "Test" loaded.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    SceneManager::RegisterScene("Test", [](Scene&) {});
    host.LoadScene("Test");
  }
  // Dereferences without a check, so a scene must be current; the constructor's load sees to that.
  Scene& scene() { return *SceneManager::Current(); }
  Probe* AddProbe(const std::string& tag, SceneObject* parent = nullptr) {
    return scene().CreateObject(tag, parent)->AddComponent<Probe>(&journal, tag);
  }
  std::vector<std::string> TakeJournal() { return std::exchange(journal, {}); }

  std::vector<std::string> journal;
  // Declared after journal and so destroyed before it: a probe that goes down with the host can
  // still write its Destroy line.
  HeadlessHost host;
};

}  // namespace underdig::engine
