#pragma once
#include <atomic>

#include "platform/save_status.h"

namespace underdig {

// In the browser the data directory lives in memory (MEMFS) and is copied
// to the page's persistent storage (IndexedDB) on request; on the desktop
// files are on disk already and this does nothing.
//
// Each copy is taken at a frame's end, where the folder is whole, and
// written in one IndexedDB transaction, so a reload or a closed tab finds
// either the previous copy or this one, each a state the save journal
// recovers from. While one copy is being written, a new request waits and
// is taken when it is done. Copies are numbered: a save asks for the number
// of the copy that will hold it and tells the player only once that copy
// (or a later one) has landed or failed.
class StorageSync {
 public:
  enum class Copy { kPending, kStored, kFailed };

  // Something in the data directory changed for good: a settings commit, a save.
  static void Request();
  // The host at a frame's end: starts the copy when one was requested.
  static void FlushRequested();
  static bool Requested();
  // The number of the copy that will hold the folder as it stands now; 0
  // when nothing has to be copied (the desktop: the files are on disk).
  static int Ticket();
  // Whether copy `ticket` has reached the page's storage. kFailed names the
  // reason in *why (when given).
  static Copy Outcome(int ticket, SaveResult* why = nullptr);

 private:
  static std::atomic<bool> requested_;  // a settings commit may come from the writer thread
  static int flushed_;
};

}  // namespace underdig
