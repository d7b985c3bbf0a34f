/*
 * Checks the replay text format and the recorder that fills a Replay from live input. A sample
 * goes through Write and Read and must come back equal, while damaged texts must be refused with a
 * fitting message. Frames are stored as steps, where a run of quiet frames shares one step with a
 * count. The recorder test works on the static Input state, so it resets that before and after.
 */
#include "platform/replay.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/input.h"
#include "platform/replay_recorder.h"

namespace underdig {
namespace {

using Kind = InputEvent::Kind;

// Builds five frames that end up as three steps. The values are picked to strain the text form:
// the largest 64-bit seed, negative coordinates, and floats such as 1.0f / 60 and 1e-7f that a
// short decimal would not carry exactly.
Replay Sample() {
  Replay r;
  r.seed = 18446744073709551615ull;
  r.platform = RuntimePlatform::Android;
  r.width = 800;
  r.height = 480;
  r.scene = "Welcome";
  r.AddFrame(1.0f / 60, {{Kind::Key, static_cast<int>(Key::Down), 1}, {Kind::Controller, 0, 0, -0.5f, 1}});
  r.AddFrame(1.0f / 60, {});
  r.AddFrame(1.0f / 60, {});
  // The hash belongs to the latest step, which by now covers three frames.
  r.AddHash(0x0123456789abcdefULL, {1, 0xfedcba9876543210ULL, 0});
  r.AddFrame(0.0173f, {{Kind::Touch, 3, static_cast<int>(TouchPhase::Moved), 10.25f, -3.5f},
                       {Kind::MousePosition, 0, 0, 1e-7f, 719.5f},
                       {Kind::MouseButton, 2, 0},
                       {Kind::ScreenSize, 1024, 600},
                       {Kind::PadButton, static_cast<int>(PadButton::RightTrigger), 1}});
  // This frame has no events either, but a step holds a single frame time and 0 is not 0.0173, so
  // it starts a third step.
  r.AddFrame(0.0f, {});
  return r;
}

void ExpectSame(const Replay& a, const Replay& b) {
  EXPECT_EQ(a.seed, b.seed);
  EXPECT_EQ(a.platform, b.platform);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.scene, b.scene);
  // Has to be an ASSERT: the loop indexes both lists by the length of the first.
  ASSERT_EQ(a.steps.size(), b.steps.size());
  for (size_t i = 0; i < a.steps.size(); ++i) {
    EXPECT_EQ(a.steps[i].seconds, b.steps[i].seconds) << i;
    EXPECT_EQ(a.steps[i].count, b.steps[i].count) << i;
    EXPECT_EQ(a.steps[i].events, b.steps[i].events) << i;
    EXPECT_EQ(a.steps[i].hasHash, b.steps[i].hasHash) << i;
    EXPECT_EQ(a.steps[i].hash, b.steps[i].hash) << i;
    EXPECT_EQ(a.steps[i].parts, b.steps[i].parts) << i;
  }
}

TEST(ReplayTest, WhatIsWrittenReadsBackExactly) {
  const Replay r = Sample();
  EXPECT_EQ(r.FrameCount(), 5);
  ASSERT_EQ(r.steps.size(), 3u);  // the two quiet frames join the one before them
  EXPECT_EQ(r.steps[0].count, 3);
  std::string error;
  const auto back = Replay::Read(r.Write(), error);
  ASSERT_TRUE(back) << error;
  ExpectSame(r, *back);
  // Writing the copy again must give the same text, which also covers anything ExpectSame does not
  // compare.
  EXPECT_EQ(back->Write(), r.Write());
}

TEST(ReplayTest, AnUnknownVersionSaysSo) {
  std::string text = Sample().Write();
  text.replace(0, text.find('\n'), "underdig replay 7");
  std::string error;
  EXPECT_FALSE(Replay::Read(text, error));
  EXPECT_NE(error.find("replay version 7 is not known"), std::string::npos) << error;
}

TEST(ReplayTest, DamagedFilesAreRefusedWithTheirLine) {
  // The sample has five frames, so its text closes with a count of 5, and the wrong count row puts
  // 6 there. The handwritten rows use the frame time 1p-6, a hexadecimal float equal to 1/64
  // second.
  const std::string good = Sample().Write();
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"empty", "", "empty"},
      {"not a replay", "hello\n", "not an Underdig replay"},
      {"cut before the end", good.substr(0, good.rfind("end")), "cut short"},
      {"cut mid-line", good.substr(0, good.size() - 1), "cut short"},
      {"wrong count", good.substr(0, good.rfind("end")) + "end 6\n", "counts 6 frames"},
      {"after the end", good + "n 1\n", "after the end"},
      {"key out of range", "underdig replay 1\ndt 1p-6\nk 999 1\nn 1\nend 1\n", "bad 'k'"},
      {"pad button out of range", "underdig replay 1\ndt 1p-6\ng 12 1\nn 1\nend 1\n", "bad 'g'"},
      {"nan frame time", "underdig replay 1\ndt nan\nn 1\nend 1\n", "bad 'dt'"},
      {"infinite pointer", "underdig replay 1\ndt 1p-6\np inf 0\nn 1\nend 1\n", "bad 'p'"},
      {"frames without a time", "underdig replay 1\nn 1\nend 1\n", "before their frame time"},
      {"too many frames", "underdig replay 1\ndt 1p-6\nn 1000000000\nend 1000000000\n", "more frames"},
      {"hash first", "underdig replay 1\nh 0123456789abcdef\nend 0\n", "follows no frames"},
      {"short hash", "underdig replay 1\ndt 1p-6\nn 1\nh 12\nend 1\n", "bad hash"},
      {"scene with a slash", "underdig replay 1\nscene ../x\nend 0\n", "bad 'scene'"},
      {"events left over", "underdig replay 1\ndt 1p-6\nn 1\nk 1 1\nend 1\n", "events after the last frame"},
      {"unknown line", "underdig replay 1\nzap\nend 0\n", "unknown line"},
      {"extra word", "underdig replay 1\ndt 1p-6\nm 0 1 2\nn 1\nend 1\n", "bad 'm'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(Replay::Read(c.text, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(ReplayTest, TheRecorderKeepsWhatTheHostChangedPerFrame) {
  // Input is shared by the whole process, so leftovers from another test are cleared first. The
  // screen size is set before the recorder exists because the replay's width is expected to come
  // from it.
  Input::Reset();
  Input::SetScreenSize(640, 360);
  {
    ReplayRecorder rec(5, "Mine");
    Input::SetKey(Key::Left, true);
    Input::SetKey(Key::Left, true);  // held already: nothing new
    Input::SetControllerAxes(0, 0);  // as it was
    rec.EndFrame(0.02f);
    Input::SetScreenSize(640, 360);  // as it was
    // A quiet frame with the same 0.02 seconds, so it joins the first step and raises its count to
    // 2.
    rec.EndFrame(0.02f);
    Input::SetKey(Key::Left, false);
    Input::SetHostMuted(true);
    Input::SetKey(Key::Right, true);  // a muted host writes nothing
    Input::SetHostMuted(false);
    // Only the release of Left counts as an event here, since the press of Right came while the
    // host was muted.
    rec.EndFrame(0.03f);
    const Replay& r = rec.Result();
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.seed, 5u);
    ASSERT_EQ(r.steps.size(), 2u);
    EXPECT_EQ(r.steps[0].count, 2);
    EXPECT_EQ(r.steps[0].events, (std::vector<InputEvent>{{Kind::Key, static_cast<int>(Key::Left), 1}}));
    EXPECT_EQ(r.steps[1].events, (std::vector<InputEvent>{{Kind::Key, static_cast<int>(Key::Left), 0}}));
    // Muting keeps the press out of the input state too, not just out of the recording.
    EXPECT_FALSE(Input::GetKey(Key::Right));
  }
  Input::SetKey(Key::Up, true);  // the tap went with the recorder
  Input::Reset();
}

}  // namespace
}  // namespace underdig
