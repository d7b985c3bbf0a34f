/*
 * Tests the engine's frame step: how frame time is limited and summed, that settings reach the
 * database by the end of a frame, and that a scene load asked for early waits for the first step.
 */
#include "platform/engine/engine.h"

#include <cmath>
#include <limits>

#include "engine_fixture.h"
#include "platform/engine/time.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "test_dir.h"

namespace underdig::engine {
namespace {

using EngineStepTest = EngineTest;

TEST_F(EngineStepTest, FrameTimeIsCappedAndAccumulates) {
  struct Case {
    float frame;
    float expected;
  };
  // Long frames are cut to a third of a second, but infinity counts as zero, like NaN and negative
  // times. The sum is 1/60 + 1/3 + 1/3, and all six steps still count as frames.
  const Case cases[] = {{1.0f / 60, 1.0f / 60},
                        {0.5f, 1.0f / 3},
                        {10.0f, 1.0f / 3},
                        {-0.1f, 0},
                        {std::numeric_limits<float>::quiet_NaN(), 0},
                        {std::numeric_limits<float>::infinity(), 0}};
  float total = 0;
  long frames = Time::frameCount;
  for (const Case& c : cases) {
    host.Step(c.frame);
    EXPECT_FLOAT_EQ(Time::deltaTime, c.expected) << c.frame;
    total += c.expected;
    ++frames;
  }
  EXPECT_FLOAT_EQ(Time::time, total);
  EXPECT_EQ(Time::frameCount, frames);
}

TEST_F(EngineStepTest, SettingsWrittenDuringAFrameAreCommittedAtItsEnd) {
  TestDir dir;
  const std::string path = dir.path + "/settings.sqlite3";
  SettingsStore store(path);
  Services::settings = &store;
  struct Writer : Behaviour {
    void Update() override {
      Services::settings->SetInt("iFrames", Services::settings->GetInt("iFrames") + 1);
    }
  };
  scene().CreateObject("writer")->AddComponent<Writer>();
  host.Step();
  host.Step();
  // Cleared while store is still alive, since the global pointer would otherwise outlast it.
  Services::settings = nullptr;
  // Another connection sees only committed values.
  SettingsStore reader(path);
  EXPECT_EQ(reader.GetInt("iFrames"), 2);
}

// Does without the fixture, whose constructor already loads a scene, so that Current() can be seen
// to be null before the first step.
TEST(EngineAlone, LoadAskedBeforeFirstStepHappensAtItsStart) {
  HeadlessHost host;
  int builds = 0;
  SceneManager::RegisterScene("First", [&builds](Scene& s) {
    ++builds;
    s.CreateObject("first");
  });
  SceneManager::LoadScene("First");
  EXPECT_EQ(SceneManager::Current(), nullptr);
  host.Step();
  EXPECT_EQ(builds, 1);
  ASSERT_NE(SceneManager::Current(), nullptr);
  EXPECT_NE(host.Find("first"), nullptr);
}

}  // namespace
}  // namespace underdig::engine
