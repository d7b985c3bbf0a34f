#pragma once
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace underdig {

// The browser test's stand-in for a tab that dies in the middle of a save.
// Every write, sync, move and delete counts up Module.underdigFileOps; with
// Module.underdigKillAt = n set, the n-th one after that copies the data
// directory to IndexedDB as it stands, before the operation, and stops the
// program there. A reload then starts from that copy.
class PageKillFiles : public FileSystem {
 public:
  using FileSystem::FileSystem;

  bool WriteAllText(const std::string& path, std::string_view text, Durability durability) override {
    Tick();
    return FileSystem::WriteAllText(path, text, durability);
  }
  bool SyncFile(const std::string& path) override {
    Tick();
    return FileSystem::SyncFile(path);
  }
  bool Delete(const std::string& path) override {
    Tick();
    return FileSystem::Delete(path);
  }
  bool Move(const std::string& from, const std::string& to) override {
    Tick();
    return FileSystem::Move(from, to);
  }
  bool SyncDirectory() override {
    Tick();
    return FileSystem::SyncDirectory();
  }

 private:
  static void Tick() {
    // clang-format off
    const int killed = EM_ASM_INT({
      Module.underdigFileOps = (Module.underdigFileOps || 0) + 1;
      if (!Module.underdigKillAt || --Module.underdigKillAt > 0) return 0;
      Module.underdigKilled = true;
      Module.underdigPersist();
      return 1;
    });
    // clang-format on
    if (killed) emscripten_force_exit(0);  // unwinds out of the frame; nothing after this runs
  }
};

}  // namespace underdig
#endif
