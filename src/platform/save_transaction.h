#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace underdig {

class FileSystem;
class SettingsStore;

// One all-or-nothing save of files in the data directory and values of the
// settings store. Everything a save changes is staged first: new file
// contents go to "<name>.staged", moves, deletes and settings values are only
// recorded. Commit then writes a journal ("save.journal", checksummed, ending
// in an "end" marker) that lists every step, flushes it to disk, applies the
// settings in one store transaction, renames the staged files and the moves,
// deletes, flushes the directory and removes the journal.
//
// A crash or failure before the journal is on disk leaves the old save
// standing; after it, Recover at the next start finishes the save. Every
// step can be re-run, so a crash during recovery is recovered the same way.
//
// Names are bare file names in the data directory: a name with '/' or "..",
// an empty one, or one of the reserved names (the journal, "*.staged",
// "*.tmp") is refused. A refused or failed staging call fails the whole
// transaction: Commit then returns false and changes nothing.
//
// Conflicting steps on one name are refused as well (writing and deleting a
// file, two writers of one target, moving a file that the save also writes
// or deletes), since their outcome would depend on the order of application.
// Staging one file twice keeps the last text; a setting staged twice keeps
// the last value.
class SaveTransaction {
 public:
  static constexpr std::string_view kJournalName = "save.journal";
  static constexpr std::string_view kStagedSuffix = ".staged";

  SaveTransaction(FileSystem& files, SettingsStore& settings);
  // A transaction that was never committed drops its staged files.
  ~SaveTransaction();
  SaveTransaction(const SaveTransaction&) = delete;
  SaveTransaction& operator=(const SaveTransaction&) = delete;

  // Writes text under the staging name of fileName; it replaces fileName on
  // Commit.
  bool Stage(std::string_view fileName, std::string_view text);
  // Renames an existing file on Commit, replacing the target
  // (parcel_temp_... -> parcel_game_...). The source must exist now.
  bool StageMove(std::string_view fromName, std::string_view toName);
  // Deletes fileName on Commit; a file that is not there counts as deleted.
  bool StageDelete(std::string_view fileName);
  bool StageSetting(std::string_view key, int value);
  // NaN cannot be stored and is refused.
  bool StageSetting(std::string_view key, float value);
  bool StageDeleteSetting(std::string_view key);

  // True only when every step has landed on disk. Can be called once; a
  // transaction with nothing staged commits trivially. Refused while an
  // unfinished journal of an earlier save is on disk (Recover runs first).
  bool Commit();

  // True once a staging call has failed, or Commit has run and failed.
  bool Failed() const { return failed_; }

  // Runs at game start before anything else reads the data directory or the
  // store: finishes a complete journal, drops an incomplete or damaged one
  // with every staged file, and removes stray staged files. False when a
  // step failed or the store is kept in memory only; a complete journal is
  // then kept for the next start.
  static bool Recover(FileSystem& files, SettingsStore& settings);

 private:
  enum class SettingKind { Int, Float, Delete };
  struct SettingOp {
    SettingKind kind = SettingKind::Delete;
    int intValue = 0;
    float floatValue = 0;
  };
  struct Rename {
    std::string from;  // staged name for a staged file, the source name for a move
    std::string to;
    bool staged = false;
    uint64_t hash = 0;  // FNV-1a 64 of the content that is to land at `to`
  };

  bool Refuse(std::string_view op, std::string_view detail);
  bool CheckJournalAbsent(std::string_view op);
  bool IsTarget(const std::string& name) const;
  bool IsMoveSource(const std::string& name) const;
  void DropStaged();
  std::string JournalText() const;

  FileSystem& files_;
  SettingsStore& settings_;
  std::vector<Rename> renames_;
  std::vector<std::string> deletes_;
  std::map<std::string, SettingOp, std::less<>> settingOps_;
  bool failed_ = false;
  bool committed_ = false;
  bool journalChecked_ = false;
};

}  // namespace underdig
