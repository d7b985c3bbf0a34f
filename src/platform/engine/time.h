#pragma once

namespace underdig::engine {

// Frame time, set by the frame runner before any behaviour runs. Game code
// takes all its time from here, never from the wall clock, so a replay with
// the same frame times does the same thing.
struct Time {
  // A stalled window (dragged, debugger) must not burn minutes of fuel in one frame.
  static constexpr float kMaxDeltaTime = 1.0f / 3.0f;

  static float deltaTime;  ///< seconds since the previous frame, 0..kMaxDeltaTime
  static float time;       ///< seconds of game time since the engine started (sum of deltaTime)
  static long frameCount;  ///< frames stepped so far; the first frame is 1

  static void Reset() {
    deltaTime = 0;
    time = 0;
    frameCount = 0;
  }
};

}  // namespace underdig::engine
