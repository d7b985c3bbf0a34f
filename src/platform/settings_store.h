#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/save_status.h"

namespace underdig {

// Persistent integers and floats under text keys (SQLite file
// settings.sqlite3 in the data directory). Writes collect in one open
// transaction that Commit ends; the frame loop commits once per frame, and a
// save commits at once, so a profile of many keys lands atomically.
// A database that is not a usable store (damaged anywhere, a header or
// table layout not ours) is logged, kept aside exactly as found under
// another name ("<name>.corrupt-<n>") and replaced by a fresh one, which
// gets every key and value that can still be read from the copy. Something
// that is not a file at the store's name (a directory, a link) is moved
// aside as "<name>.obstacle-<n>". SetAside() tells what happened, for the
// player. One that exists but cannot be
// written (a read-only file, directory or disk) is read into memory: the run
// sees the saved values, and nothing is ever written over the file.
//
// Each value keeps the kind it was written with. Reading the other kind
// converts: an integer read as a float is the nearest float; a float read as
// an integer is truncated towards zero and clamped to the int range (NaN
// gives the default). A value of any other kind (text, blob, null) left by a
// foreign writer reads as the default.
//
// The destructor commits what is still open, so an orderly shutdown keeps
// every write; only a crash loses the writes of the frame in progress.
//
// Every call may come from any thread: a save's commit runs on the file
// system's writer thread while the frame goes on.
class SettingsStore {
 public:
  enum class Access {
    kReadWrite,
    kReadOnly,  ///< the data directory is known to be unwritable: read the file, never write it
  };
  // path: the database file; ":memory:" for a store that is never written.
  explicit SettingsStore(const std::string& path, Access access = Access::kReadWrite);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0);
  float GetFloat(std::string_view key, float defaultValue = 0.0f);
  bool HasKey(std::string_view key);
  void SetInt(std::string_view key, int value);
  // NaN cannot be stored; it is refused and fails the open batch.
  void SetFloat(std::string_view key, float value);
  void DeleteKey(std::string_view key);
  // Ends the open write transaction; nothing to do when nothing was written.
  // False when the commit failed or a write of the batch failed; the whole
  // batch is then rolled back, so it lands entirely or not at all. Writes
  // that follow a failed one in the same batch are dropped at once.
  bool Commit();
  // The frame's own commit: skipped while another thread holds the store,
  // since what holds it (a save's commit) commits the open batch first.
  bool CommitUnlessHeld();
  // Keeps every other thread out while the holder runs several calls that
  // must form one batch of their own.
  [[nodiscard]] std::unique_lock<std::recursive_mutex> Hold();

  // False when the file could not be used at all and the store fell back to
  // memory: reads and writes work, but nothing outlives the process.
  bool IsPersistent() const;
  // What made the last failed Commit (or write) fail, as a save sees it.
  SaveProblem LastProblem() const;
  // For the player: why the writes of this run will not outlive it, though
  // a file was asked for (read-only, or kept in memory); empty otherwise.
  const std::string& WhyNotSaved() const;
  // The same as a save's problem (read-only, disk full); kNone when saved.
  SaveProblem NotSavedProblem() const;

  // What the store found at its name and put out of the way at this start.
  struct SetAsideReport {
    enum class Found {
      kNothing,   ///< the store was usable (or new)
      kDamaged,   ///< a damaged database
      kForeign,   ///< a database not laid out as this store
      kNotAFile,  ///< a directory, a link or the like
    };
    Found found = Found::kNothing;
    std::string copyPath;     ///< where it is now
    int valuesRecovered = 0;  ///< keys read from it into the fresh store
    bool told = false;        ///< the player has been told (SetAsideTold)
  };
  const SetAsideReport& SetAside() const;
  // The player has read the report: it is not shown again this run.
  void SetAsideTold();

  // Every stored key that starts with prefix, sorted.
  std::vector<std::string> Keys(std::string_view prefix);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace underdig
