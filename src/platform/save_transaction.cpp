#include "platform/save_transaction.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/file_system.h"
#include "platform/float_text.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "platform/storage_sync.h"

namespace underdig {
namespace {

constexpr std::string_view kHeader = "underdig save journal 2";
constexpr std::string_view kTmpSuffix = ".tmp";

// Only one transaction may have staged files at a time: two would share
// staging names and overwrite each other's content.
const SaveTransaction* activeTransaction = nullptr;

// The journal on disk was left by a run before this start, and Recover could
// apply none of it: this run plays from the save before it, so the next save
// replaces it rather than finishing it over the run's own state.
// Atomic: a save's commit may run on the file system's writer thread.
std::atomic<bool> pendingFromBeforeStart{false};

uint64_t Fnv1a64(std::string_view bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string Hex(uint64_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kDigits[v & 0xf];
  return s;
}

std::optional<uint64_t> ParseHex(std::string_view s) {
  uint64_t v = 0;
  if (s.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<long long> ParseInt(std::string_view s) {
  long long v = 0;
  if (s.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Keys and names become single tokens: '%', spaces, control and non-ASCII
// bytes are written as %XX.
std::string Escape(std::string_view s) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (c <= 0x20 || c >= 0x7f || c == '%') {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<std::string> Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return std::nullopt;
    const auto v = ParseHex(s.substr(i + 1, 2));
    if (!v) return std::nullopt;
    out += static_cast<char>(*v);
    i += 2;
  }
  return out;
}

std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

bool IsReservedName(std::string_view name) {
  return name == SaveTransaction::kJournalName || name.ends_with(SaveTransaction::kStagedSuffix) ||
         name.ends_with(kTmpSuffix);
}

bool IsValidName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos &&
         !IsReservedName(name);
}

bool IsValidKey(std::string_view key) { return !key.empty(); }

std::string StagedName(std::string_view target) { return SaveTransaction::StagedName(target); }

// One save as the journal records it.
struct Plan {
  struct Setting {
    std::string key;
    char kind = 'd';  // 'i' integer, 'f' float, 'd' delete
    int intValue = 0;
    float floatValue = 0;
  };
  struct Rename {
    std::string to;  // the staged file is StagedName(to)
    uint64_t hash = 0;
    uint64_t size = 0;
  };
  struct Drop {
    std::string name;  // deleted while it still holds this content
    uint64_t hash = 0;
    bool required = true;
  };
  std::vector<Setting> settings;
  std::vector<Rename> renames;
  std::vector<Drop> drops;
};

std::string Serialize(const Plan& plan) {
  std::string text(kHeader);
  text += '\n';
  size_t count = 0;
  for (const Plan::Setting& s : plan.settings) {
    switch (s.kind) {
      case 'i':
        text += "setint " + Escape(s.key) + " " + std::to_string(s.intValue);
        break;
      // The bit pattern keeps the float exact through the text.
      case 'f':
        text += "setfloat " + Escape(s.key) + " " + Hex(FloatText::BitsOf(s.floatValue));
        break;
      default:
        text += "delsetting " + Escape(s.key);
        break;
    }
    text += '\n';
    ++count;
  }
  for (const Plan::Rename& r : plan.renames) {
    text += "staged " + Escape(r.to) + " " + Hex(r.hash) + " " + std::to_string(r.size) + "\n";
    ++count;
  }
  for (const Plan::Drop& d : plan.drops) {
    text += std::string(d.required ? "drop " : "discard ") + Escape(d.name) + " " + Hex(d.hash) + "\n";
    ++count;
  }
  text += "end " + std::to_string(count) + "\n";
  text += "checksum " + Hex(Fnv1a64(text)) + "\n";
  return text;
}

// No value when the journal is incomplete, damaged or not ours.
std::optional<Plan> Parse(std::string_view text) {
  if (!text.ends_with('\n')) return std::nullopt;
  const size_t lastStart = text.rfind('\n', text.size() - 2);
  if (lastStart == std::string_view::npos) return std::nullopt;
  const std::string_view body = text.substr(0, lastStart + 1);
  const std::string_view last = text.substr(lastStart + 1, text.size() - lastStart - 2);
  if (!last.starts_with("checksum ")) return std::nullopt;
  const auto sum = ParseHex(last.substr(9));
  if (!sum || last.size() != 9 + 16 || *sum != Fnv1a64(body)) return std::nullopt;

  std::vector<std::string_view> lines = Split(body.substr(0, body.size() - 1), '\n');
  if (lines.size() < 2 || lines.front() != kHeader) return std::nullopt;
  const std::vector<std::string_view> endLine = Split(lines.back(), ' ');
  if (endLine.size() != 2 || endLine[0] != "end") return std::nullopt;
  const auto count = ParseInt(endLine[1]);
  if (!count || *count != static_cast<long long>(lines.size()) - 2) return std::nullopt;

  Plan plan;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::vector<std::string_view> t = Split(lines[i], ' ');
    const auto name = t.size() >= 2 ? Unescape(t[1]) : std::nullopt;
    if (!name) return std::nullopt;
    if (t[0] == "setint" && t.size() == 3) {
      const auto v = ParseInt(t[2]);
      if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
      plan.settings.push_back({*name, 'i', static_cast<int>(*v), 0});
    } else if (t[0] == "setfloat" && t.size() == 3) {
      const auto bits = ParseHex(t[2]);
      if (!bits || *bits > UINT32_MAX) return std::nullopt;
      plan.settings.push_back({*name, 'f', 0, FloatText::FromBits(static_cast<uint32_t>(*bits))});
    } else if (t[0] == "delsetting" && t.size() == 2) {
      plan.settings.push_back({*name, 'd', 0, 0});
    } else if (t[0] == "staged" && t.size() == 4) {
      const auto hash = ParseHex(t[2]);
      const auto size = ParseInt(t[3]);
      if (!hash || !size || *size < 0 || !IsValidName(*name)) return std::nullopt;
      plan.renames.push_back({*name, *hash, static_cast<uint64_t>(*size)});
    } else if ((t[0] == "drop" || t[0] == "discard") && t.size() == 3) {
      const auto hash = ParseHex(t[2]);
      if (!hash || !IsValidName(*name)) return std::nullopt;
      plan.drops.push_back({*name, *hash, t[0] == "drop"});
    } else {
      return std::nullopt;
    }
  }
  return plan;
}

SaveResult FileFailure(const FileSystem& files, std::string detail) {
  Log::Error("SaveTransaction : " + detail);
  const int error = files.LastError();
  return SaveResult::Failure(error ? ProblemOfErrno(error) : SaveProblem::kFailed, std::move(detail));
}

// Something other than a file at a name the save writes (a directory, a
// dangling link) would fail the rename at every try: it is moved aside under
// a name that no pattern of the game matches, and reported.
bool ClearObstacle(FileSystem& files, const std::string& name, SaveResult& failure) {
  const std::string path = files.PathOf(name);
  if (files.Exists(path) || !files.IsTaken(path)) return true;
  for (int n = 1; n <= 1000; ++n) {
    const std::string aside = path + ".obstacle-" + std::to_string(n);
    if (files.IsTaken(aside)) continue;
    if (!files.Move(path, aside)) break;
    Log::Error("SaveTransaction : something that is not a file stood at " + name + "; moved it to " +
               FileSystem::FileNameOf(aside));
    return true;
  }
  failure = FileFailure(files, "cannot move what stands at " + name + " out of the way");
  failure.problem = SaveProblem::kObstacle;
  return false;
}

bool SettingsLanded(SettingsStore& settings, const Plan& plan) {
  if (plan.settings.empty()) return false;
  for (const Plan::Setting& s : plan.settings) {
    const bool has = settings.HasKey(s.key);
    switch (s.kind) {
      case 'i':
        if (!has || settings.GetInt(s.key) != s.intValue) return false;
        break;
      case 'f':
        if (!has || FloatText::BitsOf(settings.GetFloat(s.key)) != FloatText::BitsOf(s.floatValue))
          return false;
        break;
      default:
        if (has) return false;
        break;
    }
  }
  return true;
}

SaveResult SettingsFailure(const SettingsStore& settings, std::string detail) {
  Log::Error("SaveTransaction : " + detail);
  const SaveProblem p = settings.LastProblem();
  return SaveResult::Failure(p == SaveProblem::kNone ? SaveProblem::kFailed : p, std::move(detail));
}

// Runs every step after the journal is on disk, then removes the journal;
// rerun when recovery repeats steps that may have run already. touched
// tells whether any step has landed, in this run or an earlier one. On a
// failure the journal stays for the next try.
SaveResult ApplyPlan(FileSystem& files, SettingsStore& settings, const Plan& plan, bool rerun,
                     bool& touched) {
  touched = false;
  // A re-run first looks at every staged file: a staged file that is gone
  // was renamed only if its target is exactly that file.
  std::vector<bool> done(plan.renames.size(), false);
  bool damaged = false;
  if (rerun) {
    for (size_t i = 0; i < plan.renames.size(); ++i) {
      const Plan::Rename& r = plan.renames[i];
      const std::string staged = files.PathOf(StagedName(r.to));
      const std::string target = files.PathOf(r.to);
      if (files.Exists(staged)) {
        const std::optional<std::string> content = files.ReadAllText(staged);
        if (!content) return FileFailure(files, "cannot read " + StagedName(r.to));
        if (Fnv1a64(*content) == r.hash && content->size() == r.size) continue;
        Log::Error("SaveTransaction:Recover : " + StagedName(r.to) + " does not hold the saved content");
        damaged = true;
        continue;
      }
      const std::optional<std::string> content =
          files.Exists(target) ? files.ReadAllText(target) : std::nullopt;
      if (content && Fnv1a64(*content) == r.hash && content->size() == r.size) {
        done[i] = true;
        touched = true;
        continue;
      }
      Log::Error("SaveTransaction:Recover : " + StagedName(r.to) + " is missing and " + r.to +
                 " is not the saved file");
      damaged = true;
    }
  }
  const bool landed = rerun && SettingsLanded(settings, plan);
  touched = touched || landed;
  if (damaged && !touched) {
    // Nothing of it has landed: dropping it leaves exactly the save before.
    if (!files.Delete(files.PathOf(SaveTransaction::kJournalName)) || !files.SyncDirectory())
      return FileFailure(files, "cannot remove the damaged journal");
    return SaveResult::Failure(SaveProblem::kDamaged, "the unfinished save was damaged and is dropped");
  }
  if (!plan.settings.empty() && !landed) {
    if (rerun && !settings.IsPersistent()) {
      // Finishing into memory would lose the profile while the files stay saved.
      Log::Error("SaveTransaction:Apply : the settings store cannot be written; the save stays unfinished");
      return SaveResult::Failure(SaveProblem::kReadOnly, "the settings store cannot be written");
    }
    // The save's values form a batch of their own, even while the frame
    // writes the store from another thread.
    const auto hold = settings.Hold();
    if (!settings.Commit()) Log::Warning("SaveTransaction:Apply : the store's open writes were rolled back");
    for (const Plan::Setting& s : plan.settings) {
      switch (s.kind) {
        case 'i':
          settings.SetInt(s.key, s.intValue);
          break;
        case 'f':
          settings.SetFloat(s.key, s.floatValue);
          break;
        default:
          settings.DeleteKey(s.key);
          break;
      }
    }
    if (!settings.Commit()) return SettingsFailure(settings, "the settings commit failed");
    touched = true;
  }
  SaveResult result;
  for (size_t i = 0; i < plan.renames.size(); ++i) {
    const Plan::Rename& r = plan.renames[i];
    if (done[i]) continue;
    const std::string staged = files.PathOf(StagedName(r.to));
    // A damaged entry of a save that has partly landed is skipped; the rest is finished.
    if (rerun && !files.Exists(staged)) continue;
    if (!ClearObstacle(files, r.to, result)) return result;
    if (!files.Move(staged, files.PathOf(r.to))) {
      return FileFailure(files, "cannot rename " + StagedName(r.to) + " to " + r.to);
    }
    touched = true;
  }
  for (const Plan::Drop& d : plan.drops) {
    const std::string path = files.PathOf(d.name);
    if (!files.Exists(path)) continue;
    // Changed since the save (later play wrote it again): it is not the saved one.
    const std::optional<std::string> content = files.ReadAllText(path);
    if (!content && !d.required) continue;
    if (!content) return FileFailure(files, "cannot read " + d.name);
    if (Fnv1a64(*content) != d.hash) continue;
    if (files.Delete(path)) continue;
    if (d.required) return FileFailure(files, "cannot delete " + d.name);
    Log::Warning("SaveTransaction:Apply : cannot delete " + d.name + "; the next start removes it");
  }
  if (!files.SyncDirectory()) return FileFailure(files, "cannot flush the data directory");
  // The journal goes only once every step is durable.
  if (!files.Delete(files.PathOf(SaveTransaction::kJournalName)))
    return FileFailure(files, "cannot remove the journal");
  // The save stands either way; an unflushed removal can only bring back a
  // journal whose steps are all done already.
  if (!files.SyncDirectory()) Log::Warning("SaveTransaction:Apply : cannot flush the removal of the journal");
  if (damaged)
    return SaveResult::Failure(SaveProblem::kDamaged, "some files of the unfinished save were damaged");
  return SaveResult::Success();
}

// Removes staging leftovers; only valid while no complete journal refers to them.
bool RemoveStrays(FileSystem& files) {
  bool ok = true;
  std::vector<std::string> names = files.ListFileNames("", SaveTransaction::kStagedSuffix);
  // Every whole-file write goes through a temporary name ending in ".tmp";
  // one that is left over is from a write a crash cut short.
  for (std::string& n : files.ListFileNames("", kTmpSuffix)) names.push_back(std::move(n));
  for (const std::string& n : names) {
    const std::string path = files.PathOf(n);
    if (!files.Exists(path)) continue;
    if (!files.Delete(path)) {
      Log::Error("SaveTransaction:Recover : cannot remove " + n);
      ok = false;
    }
  }
  return ok;
}

// Finishes or drops the journal on disk. untouched: a journal is still
// pending and none of it has landed.
SaveResult Finish(FileSystem& files, SettingsStore& settings, bool& untouched) {
  untouched = false;
  const std::string journal = files.PathOf(SaveTransaction::kJournalName);
  if (!files.Exists(journal)) {
    RemoveStrays(files);
    return SaveResult::Success();
  }
  const std::optional<std::string> text = files.ReadAllText(journal);
  if (!text) {
    // Unreadable is not the same as incomplete: keep everything.
    untouched = true;
    return FileFailure(files, "cannot read the journal");
  }
  if (const std::optional<Plan> plan = Parse(*text)) {
    Log::Warning("SaveTransaction:Recover : finishing an interrupted save");
    bool touched = false;
    SaveResult r = ApplyPlan(files, settings, *plan, true, touched);
    if (files.Exists(journal)) {
      untouched = !touched;
      return r;
    }
    RemoveStrays(files);
    return r;
  }
  Log::Warning("SaveTransaction:Recover : dropping an incomplete save");
  // The journal goes first: staged files may go only once nothing names them.
  if (!files.Delete(journal)) return FileFailure(files, "cannot remove the incomplete journal");
  if (!RemoveStrays(files)) return FileFailure(files, "cannot remove the files of an incomplete save");
  return SaveResult::Success();
}

// Puts the journal on disk and applies it. drop: nothing was saved, and the
// staged files may go.
SaveResult LandJournal(FileSystem& files, SettingsStore& settings, const std::string& text, const Plan& plan,
                       bool& drop) {
  drop = false;
  SaveResult obstacle;
  if (!ClearObstacle(files, std::string(SaveTransaction::kJournalName), obstacle)) {
    drop = true;
    return obstacle;
  }
  const std::string journal = files.PathOf(SaveTransaction::kJournalName);
  if (!files.WriteAllText(journal, text) || !files.SyncDirectory()) {
    SaveResult why = FileFailure(files, "cannot write the journal");
    // Staged files may go only once no journal can name them, durably: a
    // journal that comes back without its staged files would apply half.
    if (!files.Delete(journal) || !files.SyncDirectory()) {
      Log::Error("SaveTransaction:Commit : cannot write or remove the journal; the next start decides");
      return why;
    }
    drop = true;
    return why;
  }
  // From here the journal is this run's own: the run's state comes from it.
  pendingFromBeforeStart = false;
  bool touched = false;
  SaveResult applied = ApplyPlan(files, settings, plan, false, touched);
  if (!applied.Ok()) {
    Log::Error(
        "SaveTransaction:Commit : the save is incomplete; it is finished before the next save or at the next "
        "start");
  }
  return applied;
}

}  // namespace

std::function<void(const SaveTransaction&)> SaveTransaction::onDecided;

std::string SaveTransaction::StagedName(std::string_view target) {
  return std::string(target) + std::string(kStagedSuffix);
}

std::vector<std::string> SaveTransaction::Targets() const {
  std::vector<std::string> out;
  for (const Rename& r : renames_) out.push_back(r.to);
  return out;
}

std::optional<std::string> SaveTransaction::StagedText(std::string_view target) const {
  for (const Rename& r : renames_) {
    if (r.to != target) continue;
    if (r.content) return *r.content;
    return files_.ReadAllText(files_.PathOf(r.from));
  }
  return std::nullopt;
}

std::vector<std::string> SaveTransaction::Deletes() const {
  std::vector<std::string> out = deletes_;
  for (const Drop& d : drops_)
    if (std::find(out.begin(), out.end(), d.name) == out.end()) out.push_back(d.name);
  return out;
}

SaveTransaction::SaveTransaction(FileSystem& files, SettingsStore& settings)
    : files_(files), settings_(settings), later_(files.SchedulesLater()) {}

SaveTransaction::~SaveTransaction() {
  // Staged for the writer thread, nothing is on disk before the commit.
  if (!committed_ && !later_) DropStaged(files_);
  if (jobId_) files_.WaitJob(jobId_);
  if (activeTransaction == this) activeTransaction = nullptr;
}

bool SaveTransaction::Refuse(std::string_view op, std::string_view detail, SaveProblem problem) {
  Log::Error("SaveTransaction:" + std::string(op) + " : " + std::string(detail));
  if (result_.Ok()) result_ = SaveResult::Failure(problem, std::string(detail));
  failed_ = true;
  return false;
}

bool SaveTransaction::FailFiles(std::string_view op, std::string_view detail) {
  const int error = files_.LastError();
  return Refuse(op, detail, error ? ProblemOfErrno(error) : SaveProblem::kFailed);
}

bool SaveTransaction::CheckJournalAbsent(std::string_view op) {
  if (committed_) return Refuse(op, "the transaction is already committed");
  if (failed_) return false;
  if (activeTransaction && activeTransaction != this) return Refuse(op, "another save is in progress");
  if (!journalChecked_) {
    // Staging over the files of an unfinished save would change what its
    // recovery renames.
    if (files_.Exists(files_.PathOf(kJournalName))) return Refuse(op, "an earlier save is unfinished");
    journalChecked_ = true;
  }
  activeTransaction = this;
  return true;
}

bool SaveTransaction::IsTarget(const std::string& name) const {
  for (const Rename& r : renames_) {
    if (r.to == name) return true;
  }
  return false;
}

bool SaveTransaction::IsMoveSource(const std::string& name) const {
  for (const Rename& r : renames_) {
    if (r.source == name) return true;
  }
  return false;
}

bool SaveTransaction::Stage(std::string_view fileName, std::string_view text) {
  if (!IsValidName(fileName)) return Refuse("Stage", "invalid file name \"" + std::string(fileName) + "\"");
  if (!CheckJournalAbsent("Stage")) return false;
  const std::string name(fileName);
  Rename* existing = nullptr;
  for (Rename& r : renames_) {
    if (r.to == name) existing = &r;
  }
  if (existing && !existing->source.empty())
    return Refuse("Stage", name + " is already the target of a move");
  if (IsMoveSource(name)) return Refuse("Stage", name + " is moved by this save");
  for (const std::string& d : deletes_) {
    if (d == name) return Refuse("Stage", name + " is deleted by this save");
  }
  SaveResult obstacle;
  if (!ClearObstacle(files_, StagedName(name), obstacle))
    return Refuse("Stage", obstacle.detail, obstacle.problem);
  // The journal's write flushes the directory once for every staged name.
  // A commit on the writer thread writes it there.
  if (!later_ &&
      !files_.WriteAllText(files_.PathOf(StagedName(name)), text, FileSystem::Durability::kContentOnly)) {
    return FailFiles("Stage", "cannot write " + StagedName(name));
  }
  if (!existing) {
    renames_.push_back({StagedName(name), name, "", 0, 0, {}});
    existing = &renames_.back();
  }
  existing->hash = Fnv1a64(text);
  existing->size = text.size();
  if (later_) existing->content = std::make_shared<const std::string>(text);
  return true;
}

bool SaveTransaction::StageMove(std::string_view fromName, std::string_view toName) {
  if (!IsValidName(fromName))
    return Refuse("StageMove", "invalid file name \"" + std::string(fromName) + "\"");
  if (!IsValidName(toName)) return Refuse("StageMove", "invalid file name \"" + std::string(toName) + "\"");
  if (fromName == toName) return Refuse("StageMove", "source and target are both " + std::string(fromName));
  if (!CheckJournalAbsent("StageMove")) return false;
  const std::string from(fromName);
  const std::string to(toName);
  if (IsTarget(from) || IsMoveSource(from))
    return Refuse("StageMove", from + " is already written or moved by this save");
  if (IsTarget(to) || IsMoveSource(to))
    return Refuse("StageMove", to + " is already written or moved by this save");
  for (const std::string& d : deletes_) {
    if (d == from || d == to) return Refuse("StageMove", d + " is deleted by this save");
  }
  // Copied, not renamed: the source stays where the game (and a start
  // that cannot finish this save) expects it until the save is complete.
  const std::optional<std::string> content = files_.ReadAllText(files_.PathOf(from));
  if (!content) return FailFiles("StageMove", "cannot read " + from);
  SaveResult obstacle;
  if (!ClearObstacle(files_, StagedName(to), obstacle))
    return Refuse("StageMove", obstacle.detail, obstacle.problem);
  // A copy of its own, so nothing done to the source later can change it.
  if (!later_ &&
      !files_.WriteAllText(files_.PathOf(StagedName(to)), *content, FileSystem::Durability::kContentOnly))
    return FailFiles("StageMove", "cannot write " + StagedName(to));
  const uint64_t hash = Fnv1a64(*content);
  renames_.push_back({StagedName(to), to, from, hash, content->size(),
                      later_ ? std::make_shared<const std::string>(std::move(*content)) : nullptr});
  drops_.push_back({from, hash, false});
  return true;
}

bool SaveTransaction::StageDelete(std::string_view fileName) {
  return StageDrop("StageDelete", fileName, true);
}

bool SaveTransaction::StageDiscard(std::string_view fileName) {
  return StageDrop("StageDiscard", fileName, false);
}

bool SaveTransaction::StageDrop(std::string_view op, std::string_view fileName, bool required) {
  if (!IsValidName(fileName)) return Refuse(op, "invalid file name \"" + std::string(fileName) + "\"");
  if (!CheckJournalAbsent(op)) return false;
  const std::string name(fileName);
  if (IsTarget(name)) return Refuse(op, name + " is written by this save");
  for (const std::string& d : deletes_) {
    if (d == name) return true;
  }
  deletes_.push_back(name);
  // Its content is journalled, so that a recovery after later play does not
  // delete a file written since (a parcel that left the window again).
  const std::string path = files_.PathOf(name);
  if (!files_.Exists(path)) return true;
  const std::optional<std::string> content = files_.ReadAllText(path);
  if (!content) return FailFiles(op, "cannot read " + name);
  drops_.push_back({name, Fnv1a64(*content), required});
  return true;
}

bool SaveTransaction::StageSetting(std::string_view key, int value) {
  if (!IsValidKey(key)) return Refuse("StageSetting", "empty key");
  if (!CheckJournalAbsent("StageSetting")) return false;
  settingOps_[std::string(key)] = {SettingKind::Int, value, 0};
  return true;
}

bool SaveTransaction::StageSetting(std::string_view key, float value) {
  if (!IsValidKey(key)) return Refuse("StageSetting", "empty key");
  if (std::isnan(value)) return Refuse("StageSetting", "\"" + std::string(key) + "\" : NaN cannot be stored");
  if (!CheckJournalAbsent("StageSetting")) return false;
  settingOps_[std::string(key)] = {SettingKind::Float, 0, value};
  return true;
}

bool SaveTransaction::StageDeleteSetting(std::string_view key) {
  if (!IsValidKey(key)) return Refuse("StageDeleteSetting", "empty key");
  if (!CheckJournalAbsent("StageDeleteSetting")) return false;
  settingOps_[std::string(key)] = {SettingKind::Delete, 0, 0};
  return true;
}

void SaveTransaction::DropStaged(FileSystem& files) const {
  for (const Rename& r : renames_) files.Delete(files.PathOf(r.from));
}

std::string SaveTransaction::JournalText() const {
  Plan plan;
  for (const auto& [key, op] : settingOps_) {
    const char kind = op.kind == SettingKind::Int ? 'i' : op.kind == SettingKind::Float ? 'f' : 'd';
    plan.settings.push_back({key, kind, op.intValue, op.floatValue});
  }
  for (const Rename& r : renames_) plan.renames.push_back({r.to, r.hash, r.size});
  for (const Drop& d : drops_) plan.drops.push_back({d.name, d.hash, d.required});
  return Serialize(plan);
}

bool SaveTransaction::Commit() {
  if (later_) {
    CommitLater();
    WaitLanded();
    return !failed_;
  }
  if (committed_) return Refuse("Commit", "the transaction is already committed");
  committed_ = true;
  if (activeTransaction == this) activeTransaction = nullptr;
  auto finish = [this](bool ok) {
    SaveStatus::SetLast(result_);
    StorageSync::Request();  // whatever landed, the browser's copy follows
    return ok;
  };
  if (failed_) {
    DropStaged(files_);
    Log::Error("SaveTransaction:Commit : a staging step failed; nothing was saved");
    return finish(false);
  }
  if (renames_.empty() && drops_.empty() && settingOps_.empty()) return finish(true);
  failed_ = true;  // until every step has landed

  auto rollBack = [this, &finish](SaveResult why) {
    Log::Error("SaveTransaction:Commit : " + why.detail + "; nothing was saved");
    if (result_.Ok()) result_ = std::move(why);
    DropStaged(files_);
    return finish(false);
  };
  if (!settingOps_.empty()) {
    if (const SaveResult blocked = Blocker(settings_); !blocked.Ok()) return rollBack(blocked);
    // A store that was never meant to reach a file (tests, tools) keeps the
    // values for this run.
    if (!settings_.IsPersistent())
      Log::Warning(
          "SaveTransaction:Commit : the settings store is not on disk; the values last this run only");
  }
  // The frame's own pending writes land on their own, so the save's batch
  // holds only the save's values.
  if (!settings_.Commit()) return rollBack(SettingsFailure(settings_, "the settings store cannot commit"));

  const std::string text = JournalText();
  // Reading our own text back proves the journal says what recovery will do.
  const std::optional<Plan> plan = Parse(text);
  if (!plan) return rollBack(SaveResult::Failure(SaveProblem::kFailed, "cannot form the journal"));
  if (onDecided) onDecided(*this);
  bool drop = false;
  SaveResult landed = LandJournal(files_, settings_, text, *plan, drop);
  if (drop) return rollBack(std::move(landed));
  if (!landed.Ok()) {
    result_ = std::move(landed);
    return finish(false);
  }
  failed_ = false;
  return finish(true);
}

void SaveTransaction::CommitLater() {
  if (!later_) {
    Commit();
    return;
  }
  if (committed_) {
    Refuse("Commit", "the transaction is already committed");
    return;
  }
  committed_ = true;
  if (activeTransaction == this) activeTransaction = nullptr;
  if (failed_) {
    Log::Error("SaveTransaction:Commit : a staging step failed; nothing was saved");
    return;
  }
  if (renames_.empty() && drops_.empty() && settingOps_.empty()) return;
  failed_ = true;  // until every step has landed
  auto refuse = [this](SaveResult why) {
    Log::Error("SaveTransaction:Commit : " + why.detail + "; nothing was saved");
    if (result_.Ok()) result_ = std::move(why);
  };
  if (!settingOps_.empty()) {
    if (const SaveResult blocked = Blocker(settings_); !blocked.Ok()) return refuse(blocked);
    if (!settings_.IsPersistent())
      Log::Warning(
          "SaveTransaction:Commit : the settings store is not on disk; the values last this run only");
  }
  auto text = std::make_shared<const std::string>(JournalText());
  std::optional<Plan> parsed = Parse(*text);
  if (!parsed) return refuse(SaveResult::Failure(SaveProblem::kFailed, "cannot form the journal"));
  auto plan = std::make_shared<const Plan>(std::move(*parsed));
  if (onDecided) onDecided(*this);
  std::vector<std::string> touched{std::string(kJournalName)};
  for (const Rename& r : renames_) {
    touched.push_back(r.from);
    touched.push_back(r.to);
  }
  for (const Drop& d : drops_) touched.push_back(d.name);
  for (const std::string& d : deletes_) touched.push_back(d);
  // The staged texts, the store's commit and every step of the journal run
  // on the writer thread, after the writes handed over before; only this
  // object's result is shared, and read once the job is done.
  jobId_ = files_.Schedule(
      [this, text, plan](FileSystem& disk, int writeError) {
        auto rollBack = [this, &disk](SaveResult why) {
          Log::Error("SaveTransaction:Commit : " + why.detail + "; nothing was saved");
          if (result_.Ok()) result_ = std::move(why);
          DropStaged(disk);
        };
        if (writeError)
          return rollBack(
              SaveResult::Failure(ProblemOfErrno(writeError), "a temporary file could not be written"));
        for (const Rename& r : renames_) {
          if (!disk.WriteAllText(disk.PathOf(r.from), *r.content, FileSystem::Durability::kContentOnly))
            return rollBack(FileFailure(disk, "cannot write " + r.from));
        }
        {
          const auto hold = settings_.Hold();
          if (!settings_.Commit())
            return rollBack(SettingsFailure(settings_, "the settings store cannot commit"));
        }
        bool drop = false;
        SaveResult landed = LandJournal(disk, settings_, *text, *plan, drop);
        if (drop) return rollBack(std::move(landed));
        if (!landed.Ok()) {
          result_ = std::move(landed);
          return;
        }
        failed_ = false;
      },
      std::move(touched));
}

bool SaveTransaction::Landed() {
  if (!committed_) return false;
  if (reported_) return true;
  if (jobId_ && !files_.JobDone(jobId_)) return false;
  reported_ = true;
  if (later_) {
    SaveStatus::SetLast(result_);
    StorageSync::Request();
  }
  return true;
}

void SaveTransaction::WaitLanded() {
  if (!committed_ || reported_) return;
  if (jobId_) files_.WaitJob(jobId_);
  Landed();
}

bool SaveTransaction::Recover(FileSystem& files, SettingsStore& settings) {
  StorageSync::Request();  // what recovery finishes or drops is copied at the first frame's end
  bool untouched = false;
  const bool pending = files.Exists(files.PathOf(kJournalName));
  SaveResult r = Finish(files, settings, untouched);
  pendingFromBeforeStart = untouched && files.Exists(files.PathOf(kJournalName));
  r.atStart = true;
  // A save that is finished now is no longer a failed one.
  if (!r.Ok() || pending) SaveStatus::SetLast(r);
  return r.Ok();
}

SaveResult SaveTransaction::PrepareSave(FileSystem& files, SettingsStore& settings) {
  if (SaveResult blocked = Blocker(settings); !blocked.Ok()) return blocked;
  const std::string journal = files.PathOf(kJournalName);
  if (!files.Exists(journal)) return SaveResult::Success();
  if (pendingFromBeforeStart) {
    Log::Warning("SaveTransaction:PrepareSave : the unfinished save from before this start is replaced");
    if (!files.Delete(journal) || !files.SyncDirectory())
      return FileFailure(files, "cannot remove the unfinished save's journal");
    pendingFromBeforeStart = false;
    if (!RemoveStrays(files)) return FileFailure(files, "cannot remove the unfinished save's files");
    return SaveResult::Success();
  }
  bool untouched = false;
  return Finish(files, settings, untouched);
}

SaveResult SaveTransaction::Blocker(const SettingsStore& settings) {
  if (!SaveStatus::Blocker().Ok()) return SaveStatus::Blocker();
  if (!settings.WhyNotSaved().empty())
    return SaveResult::Failure(settings.NotSavedProblem(), settings.WhyNotSaved());
  return SaveResult::Success();
}

}  // namespace underdig
