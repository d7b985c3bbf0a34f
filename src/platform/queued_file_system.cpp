#include "platform/queued_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/log.h"

namespace underdig {

QueuedFileSystem::QueuedFileSystem(FileSystem& disk) : FileSystem(disk.DataDir()), disk_(disk) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::directory_iterator it(DataDir(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    // A link is no file of the game's, wherever it points.
    const bool regular = it->symlink_status(typeError).type() == fs::file_type::regular;
    listed_[it->path().filename().string()] = Listed{regular};
  }
  writer_ = std::thread([this] { Run(); });
}

std::string QueuedFileSystem::ListedName(const std::string& path) const {
  const std::string& dir = DataDir();
  if (path.size() <= dir.size() + 1 || path.compare(0, dir.size(), dir) != 0 || path[dir.size()] != '/')
    return {};
  std::string name = path.substr(dir.size() + 1);
  if (name.find('/') != std::string::npos || name == "." || name == "..") return {};
  return name;
}

const QueuedFileSystem::Listed* QueuedFileSystem::Lookup(const std::string& path, bool& inDir) const {
  const std::string name = ListedName(path);
  inDir = !name.empty();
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
    if (jobs_.empty()) return;
    const std::string path = std::move(jobs_.front());
    jobs_.pop_front();
    Pending& p = pending_.at(path);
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

void QueuedFileSystem::WaitIdle(std::unique_lock<std::mutex>& lock) const {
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
  if (!ok) SetLastError(disk_.LastError());
  return ok;
}

bool QueuedFileSystem::Exists(const std::string& path) const {
  bool inDir = false;
  const Listed* l = Lookup(path, inDir);
  if (inDir) return l && l->regular;
  return Queued(path) || disk_.Exists(path);
}

bool QueuedFileSystem::IsTaken(const std::string& path) const {
  bool inDir = false;
  const Listed* l = Lookup(path, inDir);
  if (inDir) return l != nullptr;
  return Queued(path) || disk_.IsTaken(path);
}

std::optional<std::uintmax_t> QueuedFileSystem::FileSize(const std::string& path) const {
  if (auto bytes = Queued(path)) return bytes->size();
  bool inDir = false;
  const Listed* l = Lookup(path, inDir);
  if (inDir && !(l && l->regular)) return std::nullopt;
  return disk_.FileSize(path);
}

std::optional<std::string> QueuedFileSystem::ReadAllText(const std::string& path) const {
  if (auto bytes = Queued(path)) return *bytes;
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
  if (durability == Durability::kOnDisk) {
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
    done_.wait(lock, [&] { return jobs_.size() < kMaxQueued; });
    Pending& p = pending_[path];
    p.bytes = std::move(bytes);
    p.failed = false;
    if (!p.queued) {
      p.queued = true;
      jobs_.push_back(path);
    }
  }
  wake_.notify_one();
  return true;
}

bool QueuedFileSystem::SyncFile(const std::string& path) {
  if (!Settle(path)) return false;
  return Forward(disk_.SyncFile(path));
}

bool QueuedFileSystem::Delete(const std::string& path) {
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
  if (!Settle(from)) return false;
  Settle(to);
  {
    std::lock_guard lock(mutex_);
    pending_.erase(to);  // replaced by the move
  }
  const bool ok = disk_.Move(from, to);
  if (ok) {
    bool inDir = false;
    const Listed* l = Lookup(from, inDir);
    const bool regular = inDir ? (l == nullptr || l->regular) : disk_.Exists(to);
    Note(from, false);
    Note(to, true, regular);
  }
  return Forward(ok);
}

bool QueuedFileSystem::SyncDirectory() {
  {
    std::unique_lock lock(mutex_);
    WaitIdle(lock);
  }
  return Forward(disk_.SyncDirectory());
}

bool QueuedFileSystem::CanWrite() { return Forward(disk_.CanWrite()); }

std::vector<std::string> QueuedFileSystem::ListFileNames(std::string_view prefix,
                                                         std::string_view suffix) const {
  // From the list, which holds the queued files and those whose write failed
  // too: they are there to this game, as their reads say.
  std::vector<std::string> names;
  for (auto it = listed_.lower_bound(prefix); it != listed_.end() && it->first.starts_with(prefix); ++it) {
    const std::string& name = it->first;
    if (it->second.regular && name.size() >= prefix.size() + suffix.size() && name.ends_with(suffix))
      names.push_back(name);
  }
  return names;
}

bool QueuedFileSystem::Drain() {
  std::vector<std::string> failed;
  {
    std::unique_lock lock(mutex_);
    WaitIdle(lock);
    for (const auto& [path, p] : pending_) failed.push_back(path);
  }
  bool ok = true;
  for (const std::string& path : failed) {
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
