/*
 * Puts a writer thread between the game and the disk object. A cached write leaves its content in
 * pending_ and a turn in jobs_; Run takes turns from the front, writes the file or runs the
 * scheduled job, and wakes waiters through done_. Reads look in pending_ first, then in listed_,
 * then on the disk. mutex_ guards the queue, pending_ and the job state, whereas listed_ relies on
 * being used by the frame thread alone. Operations that change a file on disk directly first call
 * CatchUp and Settle for its path, so the writer is not at work on it.
 */
#include "platform/queued_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/log.h"

namespace underdig {

QueuedFileSystem::QueuedFileSystem(FileSystem& disk, bool jobsLater)
    : FileSystem(disk.DataDir()), disk_(disk), jobsLater_(jobsLater) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::directory_iterator it(DataDir(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    // A link is no file of the game's, wherever it points.
    const bool regular = it->symlink_status(typeError).type() == fs::file_type::regular;
    // Links and directories are listed too, as not regular: IsTaken then says yes to the name
    // while Exists says no.
    listed_[it->path().filename().string()] = Listed{regular};
  }
  writer_ = std::thread([this] { Run(); });
}

std::string QueuedFileSystem::ListedName(const std::string& path) const {
  const std::string& dir = DataDir();
  // The comparison is purely textual. With the data directory "/d", "/d/a" gives "a", while
  // "/data/a", "/d/sub/a" and "/d/" give an empty name.
  if (path.size() <= dir.size() + 1 || path.compare(0, dir.size(), dir) != 0 || path[dir.size()] != '/')
    return {};
  std::string name = path.substr(dir.size() + 1);
  if (name.find('/') != std::string::npos || name == "." || name == "..") return {};
  return name;
}

const QueuedFileSystem::Listed* QueuedFileSystem::Lookup(const std::string& path, bool& inDir) const {
  const std::string name = ListedName(path);
  inDir = !name.empty();
  // A null result has two meanings, told apart by inDir: true means the name is not there, false
  // means the list cannot tell and the disk must be asked.
  if (!inDir) return nullptr;
  auto it = listed_.find(name);
  return it == listed_.end() ? nullptr : &it->second;
}

void QueuedFileSystem::Note(const std::string& path, bool present, bool regular) {
  const std::string name = ListedName(path);
  if (name.empty()) return;
  if (present)
    listed_[name] = Listed{regular};
  else
    listed_.erase(name);
}

QueuedFileSystem::~QueuedFileSystem() {
  if (!Drain())
    Log::Error("QueuedFileSystem:~QueuedFileSystem -> files not written at exit: " +
               std::string(std::strerror(LastError())));
  {
    // Set under the lock, so the writer cannot miss the wake-up between testing stop_ and going to
    // sleep.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  writer_.join();
}

void QueuedFileSystem::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
    // An empty queue here means stop_ is set. Turns still queued at that moment run first, because
    // stop_ alone does not end the loop.
    if (jobs_.empty()) return;
    Turn turn = std::move(jobs_.front());
    jobs_.pop_front();
    if (turn.job) {
      RunJob(lock, *turn.job);
      lastDone_ = turn.job->id;
      finished_.push_back(std::move(turn.job));
      done_.notify_all();
      continue;
    }
    const std::string& path = turn.path;
    Pending& p = pending_.at(path);
    // Cleared before the write starts, so content handed over during it gets a turn of its own.
    // The copy of the shared pointer below keeps these bytes alive if p.bytes is replaced
    // meanwhile.
    p.queued = false;
    p.writing = true;
    ++writing_;
    const std::shared_ptr<const std::string> bytes = p.bytes;
    lock.unlock();
    const bool ok = disk_.WriteAllText(path, *bytes, Durability::kCached);
    const int error = ok ? 0 : disk_.LastError();
    lock.lock();
    --writing_;
    // Found again: the map may have rehashed meanwhile.
    Pending& q = pending_.at(path);
    q.writing = false;
    // When the path was queued again, the entry belongs to that later turn and stays. Otherwise
    // success drops it, so reads go to the disk, and failure keeps it, so reads still find the
    // bytes.
    if (!q.queued) {
      if (ok && q.bytes == bytes) {
        pending_.erase(path);
      } else if (!ok) {
        q.failed = true;
        q.error = error;
      }
    }
    done_.notify_all();
  }
}

void QueuedFileSystem::RunJob(std::unique_lock<std::mutex>& lock, ScheduledJob& job) {
  // Held up for the whole job: its turn has already left jobs_, so without this count WaitIdle
  // would take the writer for idle while the job runs.
  ++writing_;
  // Every write handed over before the job has been tried; one that failed
  // is tried once more, as Drain would.
  std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> retry;
  for (auto& [path, p] : pending_) {
    if (!p.failed || p.queued || p.writing) continue;
    p.writing = true;
    retry.emplace_back(path, p.bytes);
  }
  lock.unlock();
  std::vector<int> errors(retry.size(), 0);
  for (size_t i = 0; i < retry.size(); ++i) {
    // EIO stands in when the disk names no error, since a 0 in errors would count as success
    // below.
    if (!disk_.WriteAllText(retry[i].first, *retry[i].second, Durability::kCached))
      errors[i] = disk_.LastError() ? disk_.LastError() : EIO;
  }
  lock.lock();
  int writeError = 0;
  for (size_t i = 0; i < retry.size(); ++i) {
    Pending& q = pending_.at(retry[i].first);
    q.writing = false;
    if (q.queued) continue;
    if (!errors[i] && q.bytes == retry[i].second) {
      pending_.erase(retry[i].first);
    } else if (errors[i]) {
      q.error = errors[i];
      if (!writeError) writeError = errors[i];
      Log::Error("QueuedFileSystem:RunJob -> cannot write " + retry[i].first + " : " +
                 std::strerror(errors[i]));
    }
  }
  lock.unlock();
  // Runs without the lock, so the frame thread can go on queuing and reading. The job is run even
  // after a failed retry and is handed the first error recorded above.
  job.work(disk_, writeError);
  lock.lock();
  --writing_;
}

void QueuedFileSystem::CatchUp(const std::string* path) const {
  std::unique_lock lock(mutex_);
  if (lastDone_ == lastJob_ && finished_.empty()) return;
  // Ids start at 1, so 0 means no wait. With jobs up to 3 done and 5 scheduled, a name last
  // touched by job 4 waits for 4 only, and a null path waits for 5.
  std::uint64_t waitFor = 0;
  if (!path) {
    waitFor = lastJob_;
  } else if (const std::string name = ListedName(*path); !name.empty()) {
    if (auto it = busyNames_.find(name); it != busyNames_.end()) waitFor = it->second;
  }
  if (waitFor > lastDone_) done_.wait(lock, [&] { return lastDone_ >= waitFor; });
  Absorb(lock);
}

// The unnamed parameter only shows that the caller must hold mutex_, which guards finished_,
// busyNames_ and pending_.
void QueuedFileSystem::Absorb(std::unique_lock<std::mutex>& /*lock*/) const {
  while (!finished_.empty()) {
    const std::shared_ptr<ScheduledJob> job = std::move(finished_.front());
    finished_.pop_front();
    for (const std::string& name : job->touched) {
      auto busy = busyNames_.find(name);
      // A later job still at work on it is looked up after that one.
      if (busy != busyNames_.end() && busy->second > job->id) continue;
      if (busy != busyNames_.end()) busyNames_.erase(busy);
      // Written again since (queued, being written or failed): there to this game.
      if (pending_.contains(PathOf(name))) continue;
      // The lock keeps the writer from finishing a write meanwhile, so what
      // the disk says now holds until the frame changes it.
      const std::string path = PathOf(name);
      if (disk_.IsTaken(path))
        listed_[name] = Listed{disk_.Exists(path)};
      else
        listed_.erase(name);
    }
  }
}

std::uint64_t QueuedFileSystem::Schedule(const Job& job, std::vector<std::string> touched) {
  auto scheduled = std::make_shared<ScheduledJob>();
  scheduled->work = job;
  {
    // The id is given and the turn queued under one lock, so ids follow queue order; comparing an
    // id with lastDone_ depends on that.
    std::lock_guard lock(mutex_);
    scheduled->id = ++lastJob_;
    for (std::string& t : touched) {
      std::string name = ListedName(PathOf(t));
      if (name.empty()) continue;
      // Replaces the id of an earlier job on the same name: as jobs run in order, waiting for the
      // later one covers both.
      busyNames_[name] = scheduled->id;
      scheduled->touched.push_back(std::move(name));
    }
    jobs_.push_back(Turn{{}, scheduled});
  }
  wake_.notify_one();
  return scheduled->id;
}

bool QueuedFileSystem::JobDone(std::uint64_t id) {
  std::unique_lock lock(mutex_);
  if (lastDone_ < id) return false;
  Absorb(lock);
  return true;
}

void QueuedFileSystem::WaitJob(std::uint64_t id) {
  std::unique_lock lock(mutex_);
  // id must come from Schedule; one not handed out yet would wait until that many jobs had run.
  done_.wait(lock, [&] { return lastDone_ >= id; });
  Absorb(lock);
}

void QueuedFileSystem::WaitIdle(std::unique_lock<std::mutex>& lock) const {
  // Both tests are needed: jobs_ is already empty while the last turn is still being carried out.
  done_.wait(lock, [&] { return jobs_.empty() && writing_ == 0; });
}

bool QueuedFileSystem::Settle(const std::string& path) {
  std::unique_lock lock(mutex_);
  auto busy = [&] {
    auto it = pending_.find(path);
    return it != pending_.end() && (it->second.queued || it->second.writing);
  };
  done_.wait(lock, [&] { return !busy(); });
  auto it = pending_.find(path);
  if (it == pending_.end()) return true;
  // Failed before: tried once more, here, as the caller needs it on disk now.
  const std::shared_ptr<const std::string> bytes = it->second.bytes;
  // The lock stays held through this write, so the iterator remains valid and the entry cannot
  // change before it is erased.
  if (disk_.WriteAllText(path, *bytes, Durability::kCached)) {
    pending_.erase(it);
    return true;
  }
  it->second.error = disk_.LastError();
  SetLastError(it->second.error);
  return false;
}

std::shared_ptr<const std::string> QueuedFileSystem::Queued(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = pending_.find(path);
  return it == pending_.end() ? nullptr : it->second.bytes;
}

bool QueuedFileSystem::Forward(bool ok) {
  // Callers ask this object for LastError, so the disk's error has to be copied over.
  if (!ok) SetLastError(disk_.LastError());
  return ok;
}

bool QueuedFileSystem::Exists(const std::string& path) const {
  // Written since: there, whatever a job in flight does to it first.
  if (Queued(path)) return true;
  CatchUp(&path);
  bool inDir = false;
  const Listed* l = Lookup(path, inDir);
  if (inDir) return l && l->regular;
  return disk_.Exists(path);
}

bool QueuedFileSystem::IsTaken(const std::string& path) const {
  if (Queued(path)) return true;
  CatchUp(&path);
  bool inDir = false;
  const Listed* l = Lookup(path, inDir);
  if (inDir) return l != nullptr;
  return disk_.IsTaken(path);
}

std::optional<std::uintmax_t> QueuedFileSystem::FileSize(const std::string& path) const {
  if (auto bytes = Queued(path)) return bytes->size();
  CatchUp(&path);
  bool inDir = false;
  const Listed* l = Lookup(path, inDir);
  if (inDir && !(l && l->regular)) return std::nullopt;
  return disk_.FileSize(path);
}

std::optional<std::string> QueuedFileSystem::ReadAllText(const std::string& path) const {
  if (auto bytes = Queued(path)) return *bytes;
  CatchUp(&path);
  bool inDir = false;
  const Listed* l = Lookup(path, inDir);
  if (inDir && !(l && l->regular)) {
    SetLastError(ENOENT);
    return std::nullopt;
  }
  std::optional<std::string> text = disk_.ReadAllText(path);
  if (!text) SetLastError(disk_.LastError());
  return text;
}

bool QueuedFileSystem::WriteAllText(const std::string& path, std::string_view text, Durability durability) {
  // Only a cached write may wait in the queue: the others promise a flush.
  if (durability != Durability::kCached) {
    CatchUp(&path);
    Settle(path);  // whatever it left, the write below replaces it
    {
      std::lock_guard lock(mutex_);
      pending_.erase(path);
    }
    const bool ok = disk_.WriteAllText(path, text, durability);
    if (ok) Note(path, true);
    return Forward(ok);
  }
  Note(path, true);
  auto bytes = std::make_shared<const std::string>(text);
  {
    std::unique_lock lock(mutex_);
    // Scheduled jobs count towards the limit too, and a full queue also holds up a path that
    // already has a turn in it.
    done_.wait(lock, [&] { return jobs_.size() < kMaxQueued; });
    Pending& p = pending_[path];
    p.bytes = std::move(bytes);
    p.failed = false;
    // A path still waiting keeps its place and only its bytes change: three writes before its turn
    // cost one disk write, of the third content.
    if (!p.queued) {
      p.queued = true;
      jobs_.push_back(Turn{path, nullptr});
    }
  }
  wake_.notify_one();
  // True means accepted, not written; a later failure shows up in Settle or Drain.
  return true;
}

bool QueuedFileSystem::SyncFile(const std::string& path) {
  CatchUp(&path);
  if (!Settle(path)) return false;
  return Forward(disk_.SyncFile(path));
}

bool QueuedFileSystem::Delete(const std::string& path) {
  CatchUp(&path);
  // Waits out a write in progress, which could otherwise create the file again after the deletion.
  Settle(path);
  {
    std::lock_guard lock(mutex_);
    pending_.erase(path);  // a failed write of it is not wanted any more
  }
  const bool ok = disk_.Delete(path);
  if (ok) Note(path, false);
  return Forward(ok);
}

bool QueuedFileSystem::Move(const std::string& from, const std::string& to) {
  CatchUp(&from);
  CatchUp(&to);
  if (!Settle(from)) return false;
  // The result is ignored, unlike that for from: the old content of to is about to be replaced.
  Settle(to);
  {
    std::lock_guard lock(mutex_);
    pending_.erase(to);  // replaced by the move
  }
  const bool ok = disk_.Move(from, to);
  if (ok) {
    bool inDir = false;
    // Looked up before from leaves the list, so that a moved link is still listed as a link under
    // its new name.
    const Listed* l = Lookup(from, inDir);
    const bool regular = inDir ? (l == nullptr || l->regular) : disk_.Exists(to);
    Note(from, false);
    Note(to, true, regular);
  }
  return Forward(ok);
}

bool QueuedFileSystem::SyncDirectory() {
  CatchUp(nullptr);
  {
    // Files still queued have no entry in the directory yet, so they must be written before it is
    // flushed.
    std::unique_lock lock(mutex_);
    WaitIdle(lock);
  }
  return Forward(disk_.SyncDirectory());
}

bool QueuedFileSystem::CanWrite() { return Forward(disk_.CanWrite()); }

std::vector<std::string> QueuedFileSystem::ListFileNames(std::string_view prefix,
                                                         std::string_view suffix) const {
  CatchUp(nullptr);
  // From the list, which holds the queued files and those whose write failed
  // too: they are there to this game, as their reads say.
  std::vector<std::string> names;
  // The map is sorted, so names sharing the prefix lie together and the walk can end at the first
  // that lacks it.
  for (auto it = listed_.lower_bound(prefix); it != listed_.end() && it->first.starts_with(prefix); ++it) {
    const std::string& name = it->first;
    // The size test keeps prefix and suffix from overlapping: "aba" does not match prefix "ab"
    // with suffix "ba".
    if (it->second.regular && name.size() >= prefix.size() + suffix.size() && name.ends_with(suffix))
      names.push_back(name);
  }
  return names;
}

bool QueuedFileSystem::Drain() {
  CatchUp(nullptr);
  std::vector<std::string> failed;
  {
    std::unique_lock lock(mutex_);
    WaitIdle(lock);
    // With the writer idle, whatever is left in pending_ has failed. The paths are copied because
    // Settle takes the lock itself and erases entries.
    for (const auto& [path, p] : pending_) failed.push_back(path);
  }
  bool ok = true;
  for (const std::string& path : failed) {
    // One failure does not end the loop, so each remaining file still gets its retry.
    if (Settle(path)) continue;
    ok = false;
    Log::Error("QueuedFileSystem:Drain -> cannot write " + path + " : " + std::strerror(LastError()));
  }
  return ok;
}

std::size_t QueuedFileSystem::PendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace underdig
