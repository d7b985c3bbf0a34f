/*
 * Keeps one record of how saving stands for the whole process and words it for the player. The
 * platform's error numbers become a SaveProblem, whose reason text completes the sentence shown.
 * Message looks at the blocker first, so the last result stays hidden while saving is impossible.
 */
#include "platform/save_status.h"

#include <cerrno>
#include <utility>

namespace underdig {
namespace {

struct State {
  SaveResult blocker;
  SaveResult last;
};

State& Current() {
  // Built on first use, with both results Ok, so Message is empty until something is set.
  static State state;
  return state;
}

}  // namespace

SaveProblem ProblemOfErrno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return SaveProblem::kDiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
      return SaveProblem::kReadOnly;
    case EISDIR:
    case ENOTDIR:
    case ENOTEMPTY:
    case EEXIST:
      return SaveProblem::kObstacle;
    // Zero lands here too, so ask only about a call that failed and did set an error.
    default:
      return SaveProblem::kFailed;
  }
}

std::string_view ReasonText(SaveProblem problem) {
  switch (problem) {
    case SaveProblem::kNone:
      return "";
    case SaveProblem::kDiskFull:
      return "the disk is full";
    case SaveProblem::kReadOnly:
      return "the data folder cannot be written";
    case SaveProblem::kObstacle:
      return "something was in the way of a save file";
    case SaveProblem::kDamaged:
      return "its files were damaged";
    case SaveProblem::kBrowserStorage:
      return "the browser's storage did not keep it";
    case SaveProblem::kOpenElsewhere:
      return "the game is open in another tab";
    // Leaves the switch for the general text, which also serves a value outside the enum.
    case SaveProblem::kFailed:
      break;
  }
  return "a file could not be written";
}

std::string SaveResult::PlayerText() const {
  if (Ok()) return {};
  const std::string reason(ReasonText(problem));
  if (atStart) return "The last save could not be completed: " + reason + ".";
  return "The game could not be saved: " + reason + ".";
}

void SaveStatus::SetBlocker(SaveResult why) { Current().blocker = std::move(why); }
// Refers to the shared state: a later SetBlocker or Reset changes what the caller sees.
const SaveResult& SaveStatus::Blocker() { return Current().blocker; }
void SaveStatus::SetLast(SaveResult result) { Current().last = std::move(result); }
const SaveResult& SaveStatus::Last() { return Current().last; }

std::string SaveStatus::Message() {
  const State& s = Current();
  if (!s.blocker.Ok()) return "Saving is not possible: " + std::string(ReasonText(s.blocker.problem)) + ".";
  return s.last.PlayerText();
}

void SaveStatus::Reset() { Current() = State{}; }

}  // namespace underdig
