#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/file_system.h"

namespace underdig {

// The file system of a game that must not wait on the disk in a frame:
// writes of cached files (Durability::kCached, the temporary parcel files
// and generated terrain) are handed to one writer thread, in order, and
// return at once; a read of a file still queued is answered from the queue.
// Everything else goes to the disk object as before, after the queued
// writes of the paths it touches are on disk, so the order of operations on
// one file is the order they were asked for. Listing the directory, syncs
// and writes meant to last wait for the whole queue.
//
// A queued write that fails is kept and still answers reads; Drain tries it
// again and reports the failure. A crash loses what is still queued, as it
// would lose an unflushed cached file: these files are remade or thrown
// away. Where there are no threads, use the plain FileSystem instead.
//
// The data directory is listed once, at construction, and the list kept up
// to date by this object's own changes: whether a file there exists, and the
// listings of a start or a save, are answered without asking the disk (with
// 10,000 stored parcel files a listing took milliseconds, and a parcel
// never seen asks after four names that are not there). Files the data
// directory gains from elsewhere while the game runs (the settings store,
// the log) are not seen; the game asks after neither through this object.
//
// A scheduled job (a save's commit) takes its turn in the same queue: it
// runs on the writer thread once every write handed over before it is done,
// and writes handed over after it wait for it. Until it is done, asking
// after a name it touches (or listing, syncing, draining) waits for it; the
// names it touched are then looked up on the disk again, so the list says
// what it left. Everything else goes on meanwhile.
class QueuedFileSystem : public FileSystem {
 public:
  // disk does the work and must outlive this object; it may be a test double.
  // jobsLater false: SchedulesLater() says no, so a save commits within its
  // frame, for a run that must come out the same every time (a replay, a
  // recording, the bot), whose frames must not depend on the disk's speed.
  explicit QueuedFileSystem(FileSystem& disk, bool jobsLater = true);
  // Drains the queue (a failure is logged) and stops the writer.
  ~QueuedFileSystem() override;

  bool Exists(const std::string& path) const override;
  bool IsTaken(const std::string& path) const override;
  std::optional<std::uintmax_t> FileSize(const std::string& path) const override;
  std::optional<std::string> ReadAllText(const std::string& path) const override;
  bool WriteAllText(const std::string& path, std::string_view text,
                    Durability durability = Durability::kOnDisk) override;
  bool SyncFile(const std::string& path) override;
  bool Delete(const std::string& path) override;
  bool Move(const std::string& from, const std::string& to) override;
  bool SyncDirectory() override;
  bool CanWrite() override;
  std::vector<std::string> ListFileNames(std::string_view prefix, std::string_view suffix) const override;
  bool Drain() override;
  std::uint64_t Schedule(const Job& job, std::vector<std::string> touched) override;
  bool JobDone(std::uint64_t id) override;
  void WaitJob(std::uint64_t id) override;
  bool SchedulesLater() const override { return jobsLater_; }

  // Files whose latest content is not on disk yet (queued, being written or failed).
  std::size_t PendingCount() const;

  // Queued files beyond this make the next write wait for the writer, so a
  // disk that cannot keep up bounds the memory held.
  static constexpr std::size_t kMaxQueued = 256;

 private:
  struct Pending {
    std::shared_ptr<const std::string> bytes;  ///< the latest content asked for
    bool queued = false;                       ///< its path waits in jobs_
    bool writing = false;                      ///< the writer has it now
    bool failed = false;                       ///< the last write of it failed
    int error = 0;                             ///< errno of that failure
  };

  struct ScheduledJob {
    std::uint64_t id = 0;
    Job work;
    std::vector<std::string> touched;  ///< names in the data directory
  };
  // One turn of the writer: the latest content of a path, or a job.
  struct Turn {
    std::string path;
    std::shared_ptr<ScheduledJob> job;
  };

  struct Listed {
    bool regular = false;  ///< a regular file, not a link
  };
  // The name of path inside the data directory; empty for a path elsewhere.
  std::string ListedName(const std::string& path) const;
  const Listed* Lookup(const std::string& path, bool& inDir) const;
  void Note(const std::string& path, bool present, bool regular = true);

  void Run();
  // On the writer thread, lock held: retries the writes that failed before
  // the job, then runs it.
  void RunJob(std::unique_lock<std::mutex>& lock, ScheduledJob& job);
  // Frame thread: waits for the jobs that touch path (every job when path is
  // null), then brings the list up to date with the jobs that are done.
  void CatchUp(const std::string* path) const;
  void Absorb(std::unique_lock<std::mutex>& lock) const;
  // Blocks until nothing of path is queued or being written; then writes a
  // failed one again here. False when path still is not on disk.
  bool Settle(const std::string& path);
  // Blocks until the writer has nothing left.
  void WaitIdle(std::unique_lock<std::mutex>& lock) const;
  // The queued content of path; nullptr when the disk has its latest.
  std::shared_ptr<const std::string> Queued(const std::string& path) const;
  bool Forward(bool ok);  // takes the disk's error on failure

  FileSystem& disk_;
  const bool jobsLater_;
  // Names in the data directory, in order, so a listing needs no sort; frame
  // thread only (mutable: brought up to date after a job when asked).
  mutable std::map<std::string, Listed, std::less<>> listed_;
  mutable std::mutex mutex_;
  mutable std::condition_variable wake_;  ///< work for the writer, or stop
  mutable std::condition_variable done_;  ///< the writer finished a file
  std::deque<Turn> jobs_;                 ///< paths in the order they were first queued, and jobs
  mutable std::deque<std::shared_ptr<ScheduledJob>> finished_;        ///< done, not yet absorbed
  mutable std::unordered_map<std::string, std::uint64_t> busyNames_;  ///< name -> last job touching it
  std::uint64_t lastJob_ = 0;                                         ///< the id of the last job scheduled
  std::uint64_t lastDone_ = 0;  ///< jobs run in order: every id up to this is done
  std::unordered_map<std::string, Pending> pending_;
  std::size_t writing_ = 0;
  bool stop_ = false;
  std::thread writer_;
};

}  // namespace underdig
