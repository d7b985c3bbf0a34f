/*
 * Checks when coroutine routines begin, resume, pause and end, by stepping a headless host frame
 * by frame. Each body logs the frame number whenever it goes on, and a guard object inside the
 * coroutine clears a flag once its frame is destroyed. Comparing the log and the flag after a
 * known number of steps shows both the timing and the cleanup.
 */
#include "platform/engine/routine.h"

#include "engine_fixture.h"
#include "platform/engine/time.h"

namespace underdig::engine {
namespace {

// Sets a flag when the coroutine frame goes, to see routines end.
struct Alive {
  bool* flag;
  explicit Alive(bool* f) : flag(f) { *flag = true; }
  ~Alive() { *flag = false; }
};

struct Ticker : Behaviour {
  std::vector<long> steps;  ///< frame numbers at which the body went on
  bool aliveStore = false;
  bool* alive = &aliveStore;
  RoutineId id = 0;

  // Logs times + 1 entries when it runs to the end: one before each wait and one after the last.
  Routine Waits(float seconds, int times) {
    Alive guard(alive);
    for (int i = 0; i < times; ++i) {
      steps.push_back(Time::frameCount);
      co_await WaitForSeconds{seconds};
    }
    steps.push_back(Time::frameCount);
  }
  Routine StopsItself() {
    Alive guard(alive);
    steps.push_back(Time::frameCount);
    co_await WaitForSeconds{0};
    steps.push_back(Time::frameCount);
    // The id is assigned only after StartRoutine returns, so this has to follow the first wait;
    // before it, id would still be 0.
    StopRoutine(id);
    co_await WaitForSeconds{0};
    steps.push_back(-1);  // never reached
  }
};

class RoutineTest : public EngineTest {
 protected:
  Ticker* ticker = scene().CreateObject("ticker")->AddComponent<Ticker>();
};

TEST_F(RoutineTest, RunsAtOnceToFirstWaitThenResumesWhenTimeIsUp) {
  host.StepFrames(2);  // frame 2
  ticker->id = ticker->StartRoutine(ticker->Waits(3, 2));
  EXPECT_EQ(ticker->steps, (std::vector<long>{2}));
  EXPECT_TRUE(ticker->IsRoutineRunning(ticker->id));
  host.StepFrames(179);  // 2.983 s
  EXPECT_EQ(ticker->steps.size(), 1u);
  host.Step();  // frame 182: exactly 3 s after frame 2
  EXPECT_EQ(ticker->steps, (std::vector<long>{2, 182}));
  host.StepFrames(180);
  EXPECT_EQ(ticker->steps, (std::vector<long>{2, 182, 362}));
  EXPECT_FALSE(ticker->IsRoutineRunning(ticker->id));
  EXPECT_FALSE(*ticker->alive);
}

TEST_F(RoutineTest, ZeroWaitIsOneFrameAndLongFramesCount) {
  ticker->StartRoutine(ticker->Waits(0, 2));
  host.Step();
  host.Step();
  EXPECT_EQ(ticker->steps, (std::vector<long>{0, 1, 2}));

  ticker->steps.clear();
  ticker->StartRoutine(ticker->Waits(0.5f, 1));
  host.Step(1.0f);  // capped to 1/3 s
  EXPECT_EQ(ticker->steps.size(), 1u);
  // Two capped frames add up to 0.667 s, past the 0.5 s wait; one alone gives 0.333 s.
  host.Step(1.0f);
  EXPECT_EQ(ticker->steps.size(), 2u);
}

TEST_F(RoutineTest, StopsFromInsideItselfAndFromOutside) {
  ticker->id = ticker->StartRoutine(ticker->StopsItself());
  host.StepFrames(3);
  EXPECT_EQ(ticker->steps, (std::vector<long>{0, 1}));
  EXPECT_FALSE(*ticker->alive);

  ticker->steps.clear();
  auto id = ticker->StartRoutine(ticker->Waits(0, 100));
  host.Step();
  ticker->StopRoutine(id);
  EXPECT_FALSE(*ticker->alive);
  host.Step();
  EXPECT_EQ(ticker->steps.size(), 2u);
}

TEST_F(RoutineTest, PausesWhileInactiveAndEndsWithItsBehaviour) {
  ticker->StartRoutine(ticker->Waits(0, 100));
  ticker->gameObject->SetActive(false);
  host.StepFrames(3);
  EXPECT_EQ(ticker->steps.size(), 1u);
  ticker->gameObject->SetActive(true);
  host.Step();
  EXPECT_EQ(ticker->steps.size(), 2u);

  bool alive = false;
  // The flag must outlive the ticker, since aliveStore goes with it. The routine started above
  // took its pointer at its start and keeps using aliveStore.
  ticker->alive = &alive;
  ticker->StartRoutine(ticker->Waits(0, 100));
  EXPECT_TRUE(alive);
  scene().Destroy(ticker->gameObject);
  host.Step();
  EXPECT_FALSE(alive);
}

}  // namespace
}  // namespace underdig::engine
