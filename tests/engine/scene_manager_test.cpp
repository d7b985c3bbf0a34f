#include "platform/engine/scene_manager.h"

#include <map>

#include "engine_fixture.h"

namespace underdig::engine {
namespace {

using Journal = std::vector<std::string>;

class SceneManagerTest : public EngineTest {
 protected:
  SceneManagerTest() {
    SceneManager::RegisterScene("One", [this](Scene& s) {
      ++builds["One"];
      s.CreateObject("one")->AddComponent<Probe>(&journal, "one");
    });
    SceneManager::RegisterScene("Two", [this](Scene& s) {
      ++builds["Two"];
      s.CreateObject("two")->AddComponent<Probe>(&journal, "two");
    });
  }
  std::map<std::string, int> builds;
};

TEST_F(SceneManagerTest, LoadHappensAtEndOfFrameAndStartsNextFrame) {
  host.LoadScene("One");
  TakeJournal();
  SceneManager::LoadScene("Two");
  EXPECT_EQ(SceneManager::Current()->Name(), "One");
  host.Step();
  // "one" still ran its frame; "two" is built and awake at the end of it.
  EXPECT_EQ(TakeJournal(), (Journal{"one:Start", "one:Update", "one:Destroy", "two:Awake"}));
  EXPECT_EQ(SceneManager::Current()->Name(), "Two");
  EXPECT_EQ(SceneManager::Find("one"), nullptr);
  host.Step();
  EXPECT_EQ(TakeJournal(), (Journal{"two:Start", "two:Update"}));
}

TEST_F(SceneManagerTest, SecondRequestForPendingSceneChangesNothing) {
  host.LoadScene("One");
  SceneManager::LoadScene("Two");
  SceneManager::LoadScene("Two");
  host.Step();
  host.Step();
  EXPECT_EQ(builds["Two"], 1);
  EXPECT_TRUE(SceneManager::PendingScene().empty());
}

TEST_F(SceneManagerTest, UnknownSceneIsIgnored) {
  host.LoadScene("One");
  SceneManager::LoadScene("Nowhere");
  EXPECT_TRUE(SceneManager::PendingScene().empty());
  host.Step();
  EXPECT_EQ(SceneManager::Current()->Name(), "One");
}

TEST_F(SceneManagerTest, KeptObjectsSurviveLoadsWithTheirState) {
  Probe* kept = AddProbe("kept");
  SceneObject* keptChild = scene().CreateObject("keptChild", kept->gameObject);
  AddProbe("gone");
  SceneManager::DontDestroyOnLoad(keptChild);  // keeps the whole tree from its root
  host.Step();
  TakeJournal();

  host.LoadScene("One");
  host.Step();
  EXPECT_EQ(TakeJournal(), (Journal{"gone:Destroy", "one:Awake", "one:Start", "kept:Update", "one:Update"}));
  EXPECT_EQ(SceneManager::Find("kept"), kept->gameObject);
  EXPECT_EQ(&kept->gameObject->GetScene(), SceneManager::Current());
  EXPECT_EQ(kept->gameObject->FindChild("keptChild"), keptChild);

  host.LoadScene("Two");
  EXPECT_EQ(SceneManager::Find("kept"), kept->gameObject);
  EXPECT_EQ(SceneManager::Find("one"), nullptr);
}

}  // namespace
}  // namespace underdig::engine
