/*
 * Reads, replaces, lists and removes files with direct POSIX calls, so that links can be refused
 * and flushes controlled. A write goes through a temporary file beside its target, which takes the
 * target's name only once the content is written and closed. The static and file-local helpers
 * report failure through errno; the member operations pass that to Failed(), which stores it for
 * LastError(). Errno therefore has to be read or saved before any clean-up call can overwrite it.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/log.h"

namespace underdig {
namespace fs = std::filesystem;

namespace {

// Works for files and directories alike, as the caller's flags decide how the path is opened.
// False leaves the cause in errno.
bool SyncPath(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool WriteFd(int fd, std::string_view text) {
  const char* p = text.data();
  size_t left = text.size();
  // One write may take only part of the text, so the loop advances by what was accepted; a signal
  // before any byte was written just repeats the call. Empty text succeeds without a write.
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Creates "<path>.<n>.tmp" exclusively; -1 with errno set when it cannot.
int CreateTemp(const std::string& path, std::string& tmp) {
  // Shared by all threads of the process; together with the process id it keeps concurrent writers
  // of one target on different temporary names.
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = path + "." + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1)) + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Only a name already in use is worth another number. Any other error, such as a missing
    // directory, ends the search at once.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool FileSystem::WriteReplacing(const std::string& path, std::string_view text, Durability durability) {
  const bool onDisk = durability != Durability::kCached;
  std::string tmp;
  const int fd = CreateTemp(path, tmp);
  if (fd < 0) return false;
  bool ok = WriteFd(fd, text) && (!onDisk || ::fsync(fd) == 0);
  // Kept here because the close and unlink below may change errno, and the caller needs the cause
  // of the first failure.
  int error = ok ? 0 : errno;
  // A close can report a write error that came late, so it must succeed before the rename exposes
  // the new content.
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    errno = error;
    return false;
  }
  if (durability == Durability::kOnDisk) SyncPath(DirectoryOf(path), O_RDONLY | O_DIRECTORY);
  return true;
}

// Must run straight after the failing call, while errno is still its own. Returning false lets
// callers write `operation || Failed()`.
bool FileSystem::Failed() const {
  SetLastError(errno);
  return false;
}

FileSystem::FileSystem(fs::path dataDir) : dataDir_(dataDir.string()) {
  while (dataDir_.size() > 1 && dataDir_.back() == '/') dataDir_.pop_back();
  std::error_code ec;
  fs::create_directories(dataDir_, ec);
  if (ec)
    Log::Error("FileSystem:FileSystem -> cannot create data directory " + dataDir_ + " : " + ec.message());
}

std::string FileSystem::PathOf(std::string_view fileName) const {
  return dataDir_ + "/" + std::string(fileName);
}

std::string FileSystem::FileNameOf(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FileSystem::DirectoryOf(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string(".") : std::string(path.substr(0, slash));
}

bool FileSystem::Exists(const std::string& path) const {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileSystem::IsTaken(const std::string& path) const {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::uintmax_t> FileSystem::FileSize(const std::string& path) const {
  struct stat st {};
  // lstat describes a link itself rather than its target, so a link gives no value here.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uintmax_t>(st.st_size);
}

std::optional<std::string> FileSystem::ReadAllText(const std::string& path) const {
  // Sized from fstat and read straight into the result: a parcel file is
  // read on every window move, and stdio added a buffer, copies and a read.
  // Never through a link; a special file (a fifo) is not read either.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Failed();
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    SetLastError(EINVAL);
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  // The spare byte leaves room for the read that finds the end: a 10-byte file gets 11, the first
  // read fills 10 and the next returns 0 without growing the buffer.
  if (st.st_size > 0) text.resize(static_cast<size_t>(st.st_size) + 1);
  size_t used = 0;
  bool failed = false;
  for (;;) {
    // A read into zero bytes would return 0 and pass for the end of the file, so there must be
    // room before each read. This also covers files whose reported size is 0.
    if (used == text.size()) text.resize(text.size() < 4096 ? 4096 : text.size() * 2);  // grew meanwhile
    const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      failed = true;
      break;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  // Before the close, which could replace errno.
  if (failed) Failed();
  ::close(fd);
  if (failed) return std::nullopt;
  // Cuts off the unused tail, so the result holds just the bytes read.
  text.resize(used);
  return text;
}

bool FileSystem::WriteAllText(const std::string& path, std::string_view text, Durability durability) {
  return WriteReplacing(path, text, durability) || Failed();
}

bool FileSystem::SyncFile(const std::string& path) {
  return SyncPath(path, O_RDONLY | O_NOFOLLOW) || Failed();
}

bool FileSystem::Delete(const std::string& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  return Failed();
}

bool FileSystem::Move(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return Failed();
  SyncPath(DirectoryOf(to), O_RDONLY | O_DIRECTORY);
  return true;
}

bool FileSystem::CanWrite() {
  std::string tmp;
  const int fd = CreateTemp(PathOf(".write-check"), tmp);
  if (fd < 0) return Failed();
  ::close(fd);
  ::unlink(tmp.c_str());
  return true;
}

bool FileSystem::SyncDirectory() { return SyncPath(dataDir_, O_RDONLY | O_DIRECTORY) || Failed(); }

std::vector<std::string> FileSystem::ListFileNames(std::string_view prefix, std::string_view suffix) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dataDir_, ec), end; !ec && it != end; it.increment(ec)) {
    // is_regular_file follows links, so a link to a regular file has to be excluded separately.
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    std::string name = it->path().filename().string();
    // The length test stops prefix and suffix from sharing characters: "abc" does not match prefix
    // "ab" with suffix "bc".
    if (name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix)) {
      names.push_back(std::move(name));
    }
  }
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

// The job has finished by the time this returns, so the id carries no information and the touched
// names need no tracking. Its write error is 0 because no earlier write is left pending.
std::uint64_t FileSystem::Schedule(const Job& job, std::vector<std::string> /*touched*/) {
  job(*this, 0);
  return 0;
}

}  // namespace underdig
