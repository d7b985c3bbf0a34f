#include "platform/save_transaction.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/settings_store.h"

namespace underdig {
namespace {

constexpr std::string_view kHeader = "underdig save journal 1";
constexpr std::string_view kTmpSuffix = ".tmp";

// Only one transaction may have staged files at a time: two would share
// staging names and overwrite each other's content.
const SaveTransaction* activeTransaction = nullptr;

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

std::string StagedName(std::string_view target) {
  return std::string(target) + std::string(SaveTransaction::kStagedSuffix);
}

// One save as the journal records it.
struct Plan {
  struct Setting {
    std::string key;
    char kind = 'd';  // 'i' integer, 'f' float, 'd' delete
    int intValue = 0;
    float floatValue = 0;
  };
  struct Rename {
    std::string from;
    std::string to;
    bool staged = false;
    uint64_t hash = 0;
  };
  std::vector<Setting> settings;
  std::vector<Rename> renames;
  std::vector<std::string> deletes;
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
        text += "setfloat " + Escape(s.key) + " " + Hex(std::bit_cast<uint32_t>(s.floatValue));
        break;
      default:
        text += "delsetting " + Escape(s.key);
        break;
    }
    text += '\n';
    ++count;
  }
  for (const Plan::Rename& r : plan.renames) {
    if (r.staged) {
      text += "staged " + Escape(r.to) + " " + Hex(r.hash) + "\n";
    } else {
      text += "move " + Escape(r.from) + " " + Escape(r.to) + " " + Hex(r.hash) + "\n";
    }
    ++count;
  }
  for (const std::string& d : plan.deletes) {
    text += "delete " + Escape(d) + "\n";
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
      plan.settings.push_back({*name, 'f', 0, std::bit_cast<float>(static_cast<uint32_t>(*bits))});
    } else if (t[0] == "delsetting" && t.size() == 2) {
      plan.settings.push_back({*name, 'd', 0, 0});
    } else if (t[0] == "staged" && t.size() == 3) {
      const auto hash = ParseHex(t[2]);
      if (!hash || !IsValidName(*name)) return std::nullopt;
      plan.renames.push_back({StagedName(*name), *name, true, *hash});
    } else if (t[0] == "move" && t.size() == 4) {
      const auto to = Unescape(t[2]);
      const auto hash = ParseHex(t[3]);
      if (!to || !hash || !IsValidName(*name) || !IsValidName(*to)) return std::nullopt;
      plan.renames.push_back({*name, *to, false, *hash});
    } else if (t[0] == "delete" && t.size() == 2) {
      if (!IsValidName(*name)) return std::nullopt;
      plan.deletes.push_back(*name);
    } else {
      return std::nullopt;
    }
  }
  return plan;
}

// Brings one rename to its end state. Safe to re-run at any point: a source
// that is gone means the rename happened; a source whose content is not the
// journalled one was written after the rename (a move source re-created by
// later play) and is left alone.
bool ApplyRename(FileSystem& files, const Plan::Rename& r, bool rerun, bool& clean) {
  const std::string from = files.PathOf(r.from);
  const std::string to = files.PathOf(r.to);
  // The first run knows its sources: written or checked just before.
  if (!rerun) {
    if (files.Move(from, to)) return true;
    Log::Error("SaveTransaction:Apply : cannot rename " + r.from + " to " + r.to);
    return false;
  }
  if (!files.Exists(from)) {
    if (!files.Exists(to)) {
      Log::Error("SaveTransaction:Apply : neither " + r.from + " nor " + r.to + " exists");
      clean = false;
    }
    return true;
  }
  const std::optional<std::string> content = files.ReadAllText(from);
  if (!content) {
    Log::Error("SaveTransaction:Apply : cannot read " + r.from);
    return false;
  }
  if (Fnv1a64(*content) != r.hash) {
    if (r.staged || !files.Exists(to)) {
      Log::Error("SaveTransaction:Apply : " + r.from + " does not hold the saved content");
      clean = false;
    }
    return true;
  }
  if (!files.Move(from, to)) {
    Log::Error("SaveTransaction:Apply : cannot rename " + r.from + " to " + r.to);
    return false;
  }
  return true;
}

// Runs every step after the journal is on disk, then removes the journal;
// rerun when recovery repeats steps that may have run already.
// False when a step failed; the journal then stays for the next start.
bool ApplyPlan(FileSystem& files, SettingsStore& settings, const Plan& plan, bool rerun) {
  bool clean = true;
  if (!plan.settings.empty()) {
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
    if (!settings.Commit()) {
      Log::Error("SaveTransaction:Apply : settings commit failed");
      return false;
    }
  }
  for (const Plan::Rename& r : plan.renames) {
    if (!ApplyRename(files, r, rerun, clean)) return false;
  }
  for (const std::string& d : plan.deletes) {
    if (!files.Delete(files.PathOf(d))) {
      Log::Error("SaveTransaction:Apply : cannot delete " + d);
      return false;
    }
  }
  if (!files.SyncDirectory()) {
    Log::Error("SaveTransaction:Apply : cannot flush the data directory");
    return false;
  }
  // The journal goes only once every step is durable.
  if (!files.Delete(files.PathOf(SaveTransaction::kJournalName))) {
    Log::Error("SaveTransaction:Apply : cannot remove the journal");
    return false;
  }
  // The save stands either way; an unflushed removal can only bring back a
  // journal whose steps are all done already.
  if (!files.SyncDirectory()) Log::Warning("SaveTransaction:Apply : cannot flush the removal of the journal");
  return clean;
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

}  // namespace

SaveTransaction::SaveTransaction(FileSystem& files, SettingsStore& settings)
    : files_(files), settings_(settings) {}

SaveTransaction::~SaveTransaction() {
  if (!committed_) DropStaged();
  if (activeTransaction == this) activeTransaction = nullptr;
}

bool SaveTransaction::Refuse(std::string_view op, std::string_view detail) {
  Log::Error("SaveTransaction:" + std::string(op) + " : " + std::string(detail));
  failed_ = true;
  return false;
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
    if (!r.staged && r.from == name) return true;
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
  if (existing && !existing->staged) return Refuse("Stage", name + " is already the target of a move");
  if (IsMoveSource(name)) return Refuse("Stage", name + " is moved by this save");
  for (const std::string& d : deletes_) {
    if (d == name) return Refuse("Stage", name + " is deleted by this save");
  }
  if (!files_.WriteAllText(files_.PathOf(StagedName(name)), text)) {
    return Refuse("Stage", "cannot write " + StagedName(name));
  }
  if (existing) {
    existing->hash = Fnv1a64(text);
  } else {
    renames_.push_back({StagedName(name), name, true, Fnv1a64(text)});
  }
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
  // The content is journalled so that a re-run can tell the moved file from
  // one written at the same name later.
  const std::optional<std::string> content = files_.ReadAllText(files_.PathOf(from));
  if (!content) return Refuse("StageMove", "cannot read " + from);
  renames_.push_back({from, to, false, Fnv1a64(*content)});
  return true;
}

bool SaveTransaction::StageDelete(std::string_view fileName) {
  if (!IsValidName(fileName))
    return Refuse("StageDelete", "invalid file name \"" + std::string(fileName) + "\"");
  if (!CheckJournalAbsent("StageDelete")) return false;
  const std::string name(fileName);
  if (IsTarget(name)) return Refuse("StageDelete", name + " is written by this save");
  for (const std::string& d : deletes_) {
    if (d == name) return true;
  }
  deletes_.push_back(name);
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

void SaveTransaction::DropStaged() {
  for (const Rename& r : renames_) {
    if (r.staged) files_.Delete(files_.PathOf(r.from));
  }
}

std::string SaveTransaction::JournalText() const {
  Plan plan;
  for (const auto& [key, op] : settingOps_) {
    const char kind = op.kind == SettingKind::Int ? 'i' : op.kind == SettingKind::Float ? 'f' : 'd';
    plan.settings.push_back({key, kind, op.intValue, op.floatValue});
  }
  for (const Rename& r : renames_) plan.renames.push_back({r.from, r.to, r.staged, r.hash});
  plan.deletes = deletes_;
  return Serialize(plan);
}

bool SaveTransaction::Commit() {
  if (committed_) return Refuse("Commit", "the transaction is already committed");
  committed_ = true;
  if (activeTransaction == this) activeTransaction = nullptr;
  if (failed_) {
    DropStaged();
    Log::Error("SaveTransaction:Commit : a staging step failed; nothing was saved");
    return false;
  }
  if (renames_.empty() && deletes_.empty() && settingOps_.empty()) return true;
  failed_ = true;  // until every step has landed

  auto rollBack = [this](std::string_view why) {
    Log::Error("SaveTransaction:Commit : " + std::string(why) + "; nothing was saved");
    DropStaged();
    return false;
  };
  // The store logged its fall-back to memory already; this run keeps the
  // values, only a later run will miss them.
  if (!settingOps_.empty() && !settings_.IsPersistent()) {
    Log::Warning("SaveTransaction:Commit : the settings store is not on disk; the values last this run only");
  }
  for (const Rename& r : renames_) {
    if (r.staged) continue;
    if (!files_.Exists(files_.PathOf(r.from))) return rollBack(r.from + " has gone");
    // The file may have been written without a flush (a temporary parcel file).
    if (!files_.SyncFile(files_.PathOf(r.from))) return rollBack("cannot flush " + r.from);
  }
  // The frame's own pending writes land on their own, so the save's batch
  // holds only the save's values.
  if (!settings_.Commit()) return rollBack("the settings store cannot commit");

  const std::string journal = files_.PathOf(kJournalName);
  const std::string text = JournalText();
  // Reading our own text back proves the journal says what recovery will do.
  const std::optional<Plan> plan = Parse(text);
  if (!plan) return rollBack("cannot form the journal");
  if (!files_.WriteAllText(journal, text) || !files_.SyncDirectory()) {
    // Staged files may go only once no journal can name them, durably: a
    // journal that comes back without its staged files would apply half.
    if (!files_.Delete(journal) || !files_.SyncDirectory()) {
      Log::Error("SaveTransaction:Commit : cannot write or remove the journal; the next start decides");
      return false;
    }
    return rollBack("cannot write the journal");
  }
  if (!ApplyPlan(files_, settings_, *plan, false)) {
    Log::Error("SaveTransaction:Commit : the save is incomplete; the next start finishes it");
    return false;
  }
  failed_ = false;
  return true;
}

bool SaveTransaction::Recover(FileSystem& files, SettingsStore& settings) {
  const std::string journal = files.PathOf(kJournalName);
  if (files.Exists(journal)) {
    const std::optional<std::string> text = files.ReadAllText(journal);
    if (!text) {
      // Unreadable is not the same as incomplete: keep everything.
      Log::Error("SaveTransaction:Recover : cannot read the journal");
      return false;
    }
    if (const std::optional<Plan> plan = Parse(*text)) {
      if (!plan->settings.empty() && !settings.IsPersistent()) {
        // Finishing into memory would lose the profile; a later start may
        // reach the store again.
        Log::Error("SaveTransaction:Recover : the settings store is not on disk; the save stays unfinished");
        return false;
      }
      Log::Warning("SaveTransaction:Recover : finishing an interrupted save");
      if (!ApplyPlan(files, settings, *plan, true)) {
        // ApplyPlan keeps the journal only when a step failed outright.
        if (files.Exists(journal)) return false;
        RemoveStrays(files);
        return false;
      }
      return RemoveStrays(files);
    }
    Log::Warning("SaveTransaction:Recover : dropping an incomplete save");
    const bool removed = RemoveStrays(files);
    if (!files.Delete(journal)) {
      Log::Error("SaveTransaction:Recover : cannot remove the incomplete journal");
      return false;
    }
    return removed;
  }
  return RemoveStrays(files);
}

}  // namespace underdig
