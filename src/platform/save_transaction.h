#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/save_status.h"

namespace underdig {

class FileSystem;
class SettingsStore;

// One all-or-nothing save of files in the data directory and values of the
// settings store. Everything a save changes is staged first: new file
// contents go to "<name>.staged", a file to be moved is copied to the
// staging name of its target, deletes and settings values are only
// recorded. Commit then writes a journal ("save.journal", checksummed,
// ending in an "end" marker) that lists every step with the size and hash of
// each staged file, flushes it to disk, applies the settings in one store
// transaction, renames the staged files, deletes, flushes the directory and
// removes the journal. A moved file's source is deleted last, and only while
// it still holds the content that was saved.
//
// A crash or failure before the journal is on disk leaves the old save
// standing; after it, Recover finishes the save at the next start or before
// the next save. Every step can be re-run, so a crash during recovery is
// recovered the same way. A staged file that is gone counts as renamed only
// when its target holds exactly its content; something else sitting at a
// target's name (a directory) is moved aside and reported.
//
// While a journal is pending nothing the journal needs is deleted or
// overwritten: its staged files live under names nothing else uses, and no
// new save starts over it. A journal that could not be applied at all at
// start (a full or read-only disk) stays for the next start; a save made in
// that run was made from the save before it and replaces the pending one.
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
//
// Every outcome is reported to SaveStatus, with its reason.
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
  // The file's present content replaces the target on Commit, and the file
  // goes (parcel_temp_... -> parcel_game_...). The source must exist now.
  bool StageMove(std::string_view fromName, std::string_view toName);
  // Deletes fileName on Commit; a file that is not there counts as deleted.
  bool StageDelete(std::string_view fileName);
  // The same for a file whose staying does no harm (a temporary file that
  // the next start removes): one that cannot be deleted fails nothing.
  bool StageDiscard(std::string_view fileName);
  bool StageSetting(std::string_view key, int value);
  // NaN cannot be stored and is refused.
  bool StageSetting(std::string_view key, float value);
  bool StageDeleteSetting(std::string_view key);

  // True only when every step has landed on disk. Can be called once; a
  // transaction with nothing staged commits trivially. Refused while an
  // unfinished journal of an earlier save is on disk (PrepareSave runs
  // first), and when the store cannot keep what the save stages.
  bool Commit();
  // The same without waiting, where the file system has a writer thread:
  // the staged texts are kept in memory until then, and the whole commit
  // (the same steps in the same order) runs there after every write handed
  // over before it. Landed() tells when it is done; only then are Result()
  // and Failed() read and the outcome reported. Elsewhere it commits at once.
  void CommitLater();
  // True once a commit has run to its end (reported to SaveStatus then).
  bool Landed();
  void WaitLanded();
  // Why staging or Commit failed; Success() until then.
  const SaveResult& Result() const { return result_; }

  // True once a staging call has failed, or Commit has run and failed.
  bool Failed() const { return failed_; }

  // Runs at game start before anything else reads the data directory or the
  // store: finishes a complete journal, drops an incomplete or damaged one
  // with every staged file, and removes stray staged and temporary files.
  // False when a step failed or the store cannot be written; a complete
  // journal is then kept for the next start, and the reason is reported.
  static bool Recover(FileSystem& files, SettingsStore& settings);
  // Before a save: a journal this run's state comes from is finished; one
  // the run did not start from (Recover could apply none of it) is dropped,
  // since the new save replaces it. Failure when the way is not clear.
  static SaveResult PrepareSave(FileSystem& files, SettingsStore& settings);
  // Why no save can work in this run, or Success().
  static SaveResult Blocker(const SettingsStore& settings);

  // Told in Commit once everything is staged, just before the journal is
  // written: from here the save lands whole at once or at the next start,
  // unless the journal's own write fails. For tools that must know the save
  // to come (the bot writes it down before a kill can cut it short); unset
  // in the game.
  static std::function<void(const SaveTransaction&)> onDecided;
  // The names the save writes (each one's content is staged under
  // StagedName(name) until the journal's renames), and the names it deletes.
  std::vector<std::string> Targets() const;
  std::vector<std::string> Deletes() const;
  static std::string StagedName(std::string_view target);
  // The text a target is to hold once the save lands (kept in memory for a
  // commit on the writer thread, else in its staged file); no value when it
  // is no target or cannot be read.
  std::optional<std::string> StagedText(std::string_view target) const;

 private:
  enum class SettingKind { Int, Float, Delete };
  struct SettingOp {
    SettingKind kind = SettingKind::Delete;
    int intValue = 0;
    float floatValue = 0;
  };
  struct Rename {
    std::string from;  // the staged name
    std::string to;
    std::string source;  // for a move: the file whose content was staged
    uint64_t hash = 0;   // FNV-1a 64 of the content that is to land at `to`
    uint64_t size = 0;
    std::shared_ptr<const std::string> content;  // kept for a commit on the writer thread
  };

  bool Refuse(std::string_view op, std::string_view detail, SaveProblem problem = SaveProblem::kFailed);
  bool FailFiles(std::string_view op, std::string_view detail);
  bool CheckJournalAbsent(std::string_view op);
  bool IsTarget(const std::string& name) const;
  bool IsMoveSource(const std::string& name) const;
  void DropStaged(FileSystem& files) const;
  std::string JournalText() const;

  FileSystem& files_;
  SettingsStore& settings_;
  std::vector<Rename> renames_;
  std::vector<std::string> deletes_;
  struct Drop {
    std::string name;
    uint64_t hash = 0;
    bool required = true;  // false: a failed delete is only logged
  };
  bool StageDrop(std::string_view op, std::string_view fileName, bool required);
  std::vector<Drop> drops_;  // deleted last, while unchanged since staging
  SaveResult result_;
  std::map<std::string, SettingOp, std::less<>> settingOps_;
  bool failed_ = false;
  bool committed_ = false;
  bool journalChecked_ = false;
  bool later_ = false;     // the commit runs on the file system's writer thread
  bool reported_ = false;  // Landed() has seen the end of the commit
  std::uint64_t jobId_ = 0;
};

}  // namespace underdig
