#pragma once
#include <sys/mount.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace underdig {

// A fresh temporary directory, removed with everything in it at the end of the test.
struct TestDir {
  std::string path;
  explicit TestDir(const std::string& tag = "underdig_test_") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (tag + "XXXXXX")).string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TestDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;
};

// Makes a directory read-only for everyone, root included, by binding it
// read-only over itself; undone at the end. Active() is false where the
// test may not mount (a container without the right), and the caller skips.
struct ReadOnlyMount {
  std::string path;
  bool active = false;
  explicit ReadOnlyMount(const std::string& dir) : path(dir) {
    if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    active = true;
    if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) Undo();
  }
  ~ReadOnlyMount() { Undo(); }
  void Undo() {
    if (active) ::umount2(path.c_str(), MNT_DETACH);
    active = false;
  }
  bool Active() const { return active; }
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
};

// A small file system of its own (tmpfs) over a directory, so a test can run
// the disk full; Active() as above.
struct SmallDisk {
  std::string path;
  bool active = false;
  SmallDisk(const std::string& dir, size_t bytes) : path(dir) {
    const std::string options = "size=" + std::to_string(bytes);
    active = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (active) ::umount2(path.c_str(), MNT_DETACH);
  }
  bool Active() const { return active; }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
};

}  // namespace underdig
