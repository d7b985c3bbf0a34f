#pragma once

namespace underdig {

// In the browser the data directory lives in memory (MEMFS) and is copied
// to the page's persistent storage (IndexedDB) on request; on the desktop
// files are on disk already and this does nothing.
//
// A copy is one snapshot of the whole directory taken at a frame's end and
// written in one IndexedDB transaction, so a reload or a closed tab finds
// either the previous copy or this one, each a state the save journal
// recovers from. While one copy is being written, a new request waits and
// is taken when it is done.
class StorageSync {
 public:
  // Something in the data directory changed for good: a settings commit, a save.
  static void Request();
  // The host at a frame's end: starts the copy when one was requested.
  static void FlushRequested();
  static bool Requested();

 private:
  static bool requested_;
};

}  // namespace underdig
