#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace underdig {

// Files in the per-application data directory. Paths are full paths (as the
// parcel code forms them); listing and pattern matching look at file names
// only, never at the directory part. The operations are virtual so that tests
// can make one fail, as a full or read-only disk would.
class FileSystem {
 public:
  // Creates the directory when it is missing.
  explicit FileSystem(std::filesystem::path dataDir);
  virtual ~FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  const std::string& DataDir() const { return dataDir_; }
  // dataDir + "/" + fileName.
  std::string PathOf(std::string_view fileName) const;

  // A regular file is at path. A link is not one: files are never read
  // through a link, which could lead out of the data directory (one planted
  // at a file's name is an obstacle, as a directory would be).
  virtual bool Exists(const std::string& path) const;
  // Anything is at path: a file, a directory, a link, dangling or not.
  virtual bool IsTaken(const std::string& path) const;
  // Size in bytes of a regular file; no value when there is none.
  virtual std::optional<std::uintmax_t> FileSize(const std::string& path) const;
  // Whole file as bytes; no value when it cannot be read or is a link.
  virtual std::optional<std::string> ReadAllText(const std::string& path) const;
  enum class Durability {
    kOnDisk,       ///< flushed to disk before and after the rename: survives a power cut
    kCached,       ///< renamed into place unflushed: survives a crash of the game, not a power cut
    kContentOnly,  ///< content flushed, the new name not yet: the caller flushes the directory once for many
  };
  // Writes to a fresh temporary name beside the target ("<path>.<n>.tmp",
  // created exclusively, never through a symlink) and renames it over the
  // target, so a crash leaves the old file or the new one, never a torn one,
  // and a link planted at either name is replaced, not written through.
  // kCached is for files whose
  // loss costs nothing saved (they are remade or thrown away), because the
  // flushes cost milliseconds in the middle of a frame.
  virtual bool WriteAllText(const std::string& path, std::string_view text,
                            Durability durability = Durability::kOnDisk);
  // Flushes an existing file's content to disk (one written with kCached
  // before a save adopts it).
  virtual bool SyncFile(const std::string& path);
  // True when the file is gone afterwards (also when it never existed).
  virtual bool Delete(const std::string& path);
  // Renames, replacing an existing target; then flushes the directory.
  virtual bool Move(const std::string& from, const std::string& to);
  // Flushes the directory entries of the data directory to disk.
  virtual bool SyncDirectory();
  // Whether a new file can be made in the data directory now (tried with a
  // scratch file that is removed again).
  virtual bool CanWrite();
  // Names of the regular files (not links) in the data directory that start
  // with prefix and end with suffix, sorted.
  virtual std::vector<std::string> ListFileNames(std::string_view prefix, std::string_view suffix) const;
  // Waits until every write handed over so far is on disk (a no-op here,
  // where writes finish before they return); false when one could not be
  // written, with LastError saying why.
  virtual bool Drain() { return true; }

  // Work on the disk in its turn after every write handed over before it (a
  // save's commit). It is given the disk itself and the errno of a write
  // handed over before it that could not be made (0 when all landed).
  // touched: the names in the data directory it may create, change or
  // delete; asking after one of them, listing or draining waits until it is
  // done. Here it runs at once. The id is for JobDone and WaitJob.
  using Job = std::function<void(FileSystem& disk, int writeError)>;
  virtual std::uint64_t Schedule(const Job& job, std::vector<std::string> touched);
  // Whether job `id` has run (and this object knows what it changed).
  virtual bool JobDone(std::uint64_t /*id*/) { return true; }
  virtual void WaitJob(std::uint64_t /*id*/) {}
  // True where Schedule returns before the job has run.
  virtual bool SchedulesLater() const { return false; }

  static std::string FileNameOf(std::string_view path);
  static std::string DirectoryOf(std::string_view path);

  // The write WriteAllText does, for writers outside the data directory's
  // own files (screenshots). Sets errno on failure.
  static bool WriteReplacing(const std::string& path, std::string_view bytes, Durability durability);

  // errno of the last operation that failed (0 when unknown), so a failed
  // save can tell a full disk from a read-only one.
  int LastError() const { return lastError_.load(std::memory_order_relaxed); }

 protected:
  // Test doubles that fail an operation say how.
  void SetLastError(int error) const { lastError_.store(error, std::memory_order_relaxed); }

 private:
  bool Failed() const;  // records errno; returns false
  std::string dataDir_;
  // Atomic: a writer thread may use the same object as the frame's reads.
  mutable std::atomic<int> lastError_{0};
};

}  // namespace underdig
