/*
 * Checks when the engine runs a behaviour's Awake, Start and Update, and when a destroyed object
 * really goes. Probes append their events to the fixture's journal, host.Step() advances one
 * frame, and TakeJournal() empties the journal, so an expected list holds just what happened since
 * the last take. The order inside those lists is part of what is tested.
 */
#include "platform/engine/behaviour.h"

#include "engine_fixture.h"
#include "platform/engine/prefab.h"

namespace underdig::engine {
namespace {

using Journal = std::vector<std::string>;
using LifecycleTest = EngineTest;

TEST_F(LifecycleTest, AwakeAtOnceStartBeforeFirstUpdateInCreationOrder) {
  // "b" is made before "a" so that creation order cannot be mistaken for name order.
  AddProbe("b");
  AddProbe("a");
  EXPECT_EQ(TakeJournal(), (Journal{"b:Awake", "a:Awake"}));
  host.Step();
  EXPECT_EQ(TakeJournal(), (Journal{"b:Start", "a:Start", "b:Update", "a:Update"}));
  host.Step();
  EXPECT_EQ(TakeJournal(), (Journal{"b:Update", "a:Update"}));
}

TEST_F(LifecycleTest, OnlyEnabledBehavioursOfActiveObjectsRun) {
  Probe* off = AddProbe("off");
  Probe* child = AddProbe("child", scene().CreateObject("parent"));
  off->enabled = false;
  child->gameObject->Parent()->SetActive(false);
  // Drops the two Awake lines, which were written when the probes were added, before either was
  // switched off.
  TakeJournal();
  host.Step();
  EXPECT_TRUE(TakeJournal().empty());  // not even Start until they can run

  child->gameObject->Parent()->SetActive(true);
  off->enabled = true;
  host.Step();
  EXPECT_EQ(TakeJournal(), (Journal{"off:Start", "child:Start", "off:Update", "child:Update"}));
}

// Makes one new probe during its first Update.
struct Spawner : Behaviour {
  Journal* journal;
  bool done = false;
  explicit Spawner(Journal* j) : journal(j) {}
  void Update() override {
    journal->push_back("spawner:Update");
    // Without this the second frame would make another probe and its Awake would show up in the
    // journal.
    if (done) return;
    done = true;
    gameObject->GetScene().CreateObject("late")->AddComponent<Probe>(journal, "late");
  }
};

TEST_F(LifecycleTest, ObjectMadeDuringUpdateWakesAtOnceAndStartsNextFrame) {
  scene().CreateObject("spawner")->AddComponent<Spawner>(&journal);
  host.Step();
  EXPECT_EQ(TakeJournal(), (Journal{"spawner:Update", "late:Awake"}));
  host.Step();
  // The late probe's Start comes ahead even of the spawner's Update: a frame runs the waiting
  // Starts before its Updates.
  EXPECT_EQ(TakeJournal(), (Journal{"late:Start", "spawner:Update", "late:Update"}));
}

// Reads a field a prefab sets after AddComponent.
struct NeedsField : Behaviour {
  int value = 0;
  int* seenInAwake;
  explicit NeedsField(int* seen) : seenInAwake(seen) {}
  void Awake() override { *seenInAwake = value; }
};

TEST_F(LifecycleTest, PrefabAndSceneBuilderSetFieldsBeforeAwake) {
  int seen = -1;
  Prefab prefab = [&seen](Scene& s, SceneObject* parent) {
    SceneObject* o = s.CreateObject("clone", parent);
    // The value is set only after AddComponent returns, so seen becomes 7 only if Awake is held
    // back until then. A 0 would mean Awake ran inside AddComponent, and -1 that it did not run.
    o->AddComponent<NeedsField>(&seen)->value = 7;
    return o;
  };
  SceneObject* parent = scene().CreateObject("pool");
  SceneObject* clone = scene().Instantiate(prefab, parent);
  EXPECT_EQ(seen, 7);
  EXPECT_EQ(clone->Parent(), parent);

  seen = -1;
  SceneManager::RegisterScene("Built", [&seen](Scene& s) {
    auto* n = s.CreateObject("x")->AddComponent<NeedsField>(&seen);
    n->value = 9;
  });
  host.LoadScene("Built");
  EXPECT_EQ(seen, 9);
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameWithChildren) {
  struct Killer : Behaviour {
    SceneObject* victim = nullptr;
    void Update() override {
      // The exchange clears victim as it is used, so the next frame does not hand Destroy an
      // object that is already gone.
      if (victim) gameObject->GetScene().Destroy(std::exchange(victim, nullptr));
    }
  };
  auto* killer = scene().CreateObject("killer")->AddComponent<Killer>();
  Probe* parent = AddProbe("parent");
  AddProbe("child", parent->gameObject);
  SceneObject* keeper = scene().CreateObject("keeper");
  // One whole frame first, so that the Starts and first Updates are not mixed with what the kill
  // causes.
  host.Step();
  TakeJournal();

  killer->victim = parent->gameObject;
  host.Step();
  // The killer runs first: the doomed get no Update, and go at the end of the frame.
  EXPECT_EQ(TakeJournal(), (Journal{"child:Destroy", "parent:Destroy"}));
  EXPECT_EQ(scene().Find("parent"), nullptr);
  EXPECT_EQ(scene().Find("child"), nullptr);
  EXPECT_EQ(scene().Find("keeper"), keeper);
  host.Step();
  EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(LifecycleTest, DestroyedObjectIsStillThereUntilTheFrameEnds) {
  Probe* p = AddProbe("p");
  scene().Destroy(p->gameObject);
  // Find passes over a doomed object at once, while Objects() still counts it and p may still be
  // read. After the Step below p dangles.
  EXPECT_EQ(scene().Find("p"), nullptr);
  EXPECT_TRUE(p->gameObject->IsDestroyPending());
  EXPECT_EQ(scene().Objects().size(), 1u);
  host.Step();
  EXPECT_EQ(TakeJournal(), (Journal{"p:Awake", "p:Destroy"}));  // never started
  EXPECT_TRUE(scene().Objects().empty());
  scene().Destroy(nullptr);
}

}  // namespace
}  // namespace underdig::engine
