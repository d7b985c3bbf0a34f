#include "platform/engine/scene_manager.h"

#include <cstdlib>
#include <map>

#include "engine_fixture.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/camera.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui.h"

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

// The roots and the sound sources a frame walks are kept between frames and
// follow every change: new objects, a move under a parent and back out, a
// destroy, a source added late, and a load that keeps one tree.
TEST_F(SceneManagerTest, RootsAndSoundSourcesFollowTheTree) {
  Scene& s = scene();
  SceneObject* a = s.CreateObject("a");
  SceneObject* b = s.CreateObject("b");
  AudioSource* sa = a->AddComponent<AudioSource>();
  EXPECT_EQ(s.Roots(), (std::vector<SceneObject*>{a, b}));
  EXPECT_EQ(&s.Roots(), &s.Roots());  // the same list, not made again
  EXPECT_EQ(s.AudioSources(), (std::vector<AudioSource*>{sa}));

  b->SetParent(a);
  EXPECT_EQ(s.Roots(), (std::vector<SceneObject*>{a}));
  AudioSource* sb = b->AddComponent<AudioSource>();
  AudioSource* sa2 = a->AddComponent<AudioSource>();
  EXPECT_EQ(s.AudioSources(), (std::vector<AudioSource*>{sa, sa2, sb}));  // by object, then by component
  b->SetParent(nullptr);
  SceneObject* c = s.CreateObject("c");
  EXPECT_EQ(s.Roots(), (std::vector<SceneObject*>{a, b, c}));  // in creation order

  s.Destroy(a);
  SceneManager::DontDestroyOnLoad(b);
  host.Step();
  EXPECT_EQ(s.Roots(), (std::vector<SceneObject*>{b, c}));
  EXPECT_EQ(s.AudioSources(), (std::vector<AudioSource*>{sb}));

  host.LoadScene("One");
  Scene& next = *SceneManager::Current();
  ASSERT_EQ(next.Roots().size(), 2u);
  EXPECT_EQ(next.Roots()[0], b);  // kept trees move in before the new scene is built
  EXPECT_EQ(next.Roots()[1]->name, "one");
  EXPECT_EQ(next.AudioSources(), (std::vector<AudioSource*>{sb}));
}

// A process that exits with a scene still loaded (a library calls exit() when
// the display goes) leaves the scene be: tearing it down after the statics
// its objects use had gone read freed memory (a camera's list of cameras).
TEST_F(SceneManagerTest, ExitingWithASceneLoadedDoesNotTearItDown) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: statics made in this order
  EXPECT_EXIT(
      {
        scene().CreateObject("cam")->AddComponent<Camera>();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The texts of the frame the host would draw.
std::vector<std::string> TextsShown(const HeadlessHost& host) {
  std::vector<std::string> texts;
  for (const DrawCommand& c : host.Frame().commands)
    if (c.kind == DrawCommand::Kind::Text) texts.push_back(c.text);
  return texts;
}

void AddLabel(Scene& s, const std::string& text) {
  SceneObject* o = s.CreateObject("label" + text);
  o->AddComponent<UiRect>()->size = {200, 40};
  o->AddComponent<UiText>()->text = text;
}

// A scene getting ready over frames: the frame that loads it still shows the
// scene that asked; while held only its step runs (no updates, no pointer)
// and the screen keeps that picture; the frame the step ends in plays.
TEST_F(SceneManagerTest, AHeldSceneRunsOnlyItsStepUntilItIsReady) {
  int clicks = 0;
  SceneManager::RegisterScene("Held", [&](Scene& s) {
    s.CreateObject("held")->AddComponent<Probe>(&journal, "held");
    AddLabel(s, "Ready");
    SceneObject* b = s.CreateObject("button");
    auto* r = b->AddComponent<UiRect>();
    r->center = {640, 360};
    r->size = {1280, 720};
    b->AddComponent<UiImage>();
    b->AddComponent<UiButton>()->onClick = [&clicks] { ++clicks; };
  });
  host.LoadScene("One");
  AddLabel(scene(), "One");
  host.Step();
  SceneManager::LoadScene("Held");
  host.Step();
  EXPECT_EQ(TextsShown(host), (std::vector<std::string>{"One"}));
  int steps = 0;
  scene().Hold([&] {
    journal.push_back("step");
    return ++steps == 3;
  });
  TakeJournal();
  host.PointerDown({640, 360});
  host.StepFrames(2);
  EXPECT_EQ(TakeJournal(), (Journal{"held:Start", "step", "step"}));
  EXPECT_TRUE(scene().Held());
  EXPECT_EQ(TextsShown(host), (std::vector<std::string>{"One"}));
  host.PointerUp({640, 360});
  host.Step();
  EXPECT_EQ(TakeJournal(), (Journal{"step", "held:Update"}));
  EXPECT_FALSE(scene().Held());
  EXPECT_EQ(TextsShown(host), (std::vector<std::string>{"Ready"}));
  EXPECT_EQ(clicks, 0);  // its press came while held
  host.Click({640, 360});
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace underdig::engine
