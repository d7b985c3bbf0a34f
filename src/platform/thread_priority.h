#pragma once

namespace underdig {

// Work no frame waits for (making the music) runs below the threads that
// make and show frames, so on a machine with few cores it never delays one.
class ThreadPriority {
 public:
  // Lowers the calling thread; where the system cannot, it stays as it was.
  static void Background();
};

}  // namespace underdig
