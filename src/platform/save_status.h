#pragma once
#include <string>
#include <string_view>

namespace underdig {

// Why a save did not land, in the terms the player can act on.
enum class SaveProblem {
  kNone,
  kDiskFull,        ///< no space left on the disk of the data folder
  kReadOnly,        ///< the data folder or the settings file may not be written
  kObstacle,        ///< something else sat at a save file's name (moved aside)
  kDamaged,         ///< an unfinished save's own files were damaged or missing
  kFailed,          ///< any other error of the system
  kBrowserStorage,  ///< the browser did not keep the copy of the data folder
  kOpenElsewhere,   ///< another tab of the browser plays from the same storage
};

// The outcome of a save, or of finishing an interrupted one at start.
struct SaveResult {
  SaveProblem problem = SaveProblem::kNone;
  std::string detail;    ///< for the log: what failed, with the file's name
  bool atStart = false;  ///< the start's recovery of an unfinished save, not a save

  bool Ok() const { return problem == SaveProblem::kNone; }
  explicit operator bool() const { return Ok(); }
  // One line for the player; empty when all went well.
  std::string PlayerText() const;

  static SaveResult Success() { return {}; }
  static SaveResult Failure(SaveProblem problem, std::string detail) { return {problem, std::move(detail)}; }
};

// The problem an errno value stands for.
SaveProblem ProblemOfErrno(int error);
// The reason as the player reads it ("the disk is full").
std::string_view ReasonText(SaveProblem problem);

// What the game must tell the player about saving, kept for the whole run:
// whether saving can work at all, and how the last save (or the start's
// recovery of an unfinished one) ended. The platform fills it in; the game
// reads Message() and shows it.
class SaveStatus {
 public:
  // Saving cannot work in this run (a read-only data folder or settings
  // file); Success() clears it.
  static void SetBlocker(SaveResult why);
  static const SaveResult& Blocker();
  static void SetLast(SaveResult result);
  static const SaveResult& Last();
  // The line to show: "Saving is not possible: ..." while blocked, else the
  // last save's problem; empty when there is nothing to tell.
  static std::string Message();
  static void Reset();
};

}  // namespace underdig
