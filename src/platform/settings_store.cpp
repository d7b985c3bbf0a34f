#include "platform/settings_store.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

#include "platform/log.h"
#include "platform/storage_sync.h"

namespace underdig {
namespace {

constexpr const char* kMemory = ":memory:";

// The value column has no declared type, so SQLite keeps each value's own
// kind (integer or real) instead of converting it.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)";

enum class OpenResult { Ok, Corrupt, ReadOnly, Failed };

// Errors that come from the machine (locks, memory, the disk, permissions)
// say nothing about the file; every other error at open means the file is
// not a usable store.
bool IsEnvironmentCode(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_PROTOCOL:
    case SQLITE_AUTH:
      return true;
    default:
      return false;
  }
}

bool IsReadOnlyCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

// Whether the system would let this process change the file and its
// directory (where the write-ahead log lives).
bool OsWritable(const std::string& file) {
  const std::filesystem::path p(file);
  const std::string dir = p.has_parent_path() ? p.parent_path().string() : std::string(".");
  return ::access(dir.c_str(), W_OK) == 0 && (::access(file.c_str(), W_OK) == 0 || errno == ENOENT);
}

int ClampToInt(sqlite3_int64 v) {
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

// The path as a URI's path part: '%', '?' and '#' would be read as syntax.
std::string UriPath(std::string_view path) {
  std::string out;
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[static_cast<unsigned char>(c) >> 4];
      out += kHex[static_cast<unsigned char>(c) & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

}  // namespace

struct SettingsStore::Impl {
  std::string path;
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* set = nullptr;
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  bool persistent = false;
  // Why writes do not reach the file; empty when they do or no file was asked for.
  std::string notSaved;
  SaveProblem notSavedAs = SaveProblem::kReadOnly;
  bool quiet = false;  // a first try whose failure the next one may mend
  int openFailure = SQLITE_OK;
  // A write of the open batch failed: the commit must not keep half of it.
  bool batchFailed = false;
  int lastFailure = SQLITE_OK;  // result code of the last failed write or commit

  void NoteFailure() { lastFailure = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM; }

  std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  void Close() {
    for (sqlite3_stmt** s : {&get, &set, &del, &begin, &commit, &rollback}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  OpenResult Classify(int rc, const std::string& what) {
    if (!quiet) Log::Error("SettingsStore:Open : " + what + " " + Quoted(path) + " : " + Error());
    openFailure = rc;
    if (IsReadOnlyCode(rc) && !OsWritable(path)) return OpenResult::ReadOnly;
    return IsEnvironmentCode(rc) ? OpenResult::Failed : OpenResult::Corrupt;
  }

  // Reads the file's verdict without writing anything: the whole check (the
  // store is small; a quick check misses index damage that loses values
  // later) and the table's layout. Ok, Corrupt, or the error's class.
  OpenResult Check() {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &check, nullptr);
    if (rc != SQLITE_OK) return Classify(rc, "cannot check");
    rc = sqlite3_step(check);
    const unsigned char* verdict = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
    const bool healthy = verdict && std::string_view(reinterpret_cast<const char*>(verdict)) == "ok";
    sqlite3_finalize(check);
    if (!healthy) {
      if (rc != SQLITE_ROW) return Classify(rc, "cannot check");
      Log::Error("SettingsStore:Open : damaged database " + Quoted(path));
      return OpenResult::Corrupt;
    }
    // Our table, or nothing at all: anything else is another program's file.
    sqlite3_stmt* objects = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'", -1,
                            &objects, nullptr);
    if (rc != SQLITE_OK) return Classify(rc, "cannot read the layout of");
    bool foreign = false;
    bool hasTable = false;
    while ((rc = sqlite3_step(objects)) == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(objects, 1));
      const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(objects, 0));
      if (name && type && std::string_view(name) == "settings" && std::string_view(type) == "table") {
        hasTable = true;
      } else {
        foreign = true;
      }
    }
    sqlite3_finalize(objects);
    if (rc != SQLITE_DONE) return Classify(rc, "cannot read the layout of");
    if (!foreign && hasTable) {
      // key TEXT PRIMARY KEY, value without a declared type (so each value
      // keeps its own kind), and nothing more.
      sqlite3_stmt* columns = nullptr;
      rc = sqlite3_prepare_v2(db, "PRAGMA table_info(settings)", -1, &columns, nullptr);
      if (rc != SQLITE_OK) return Classify(rc, "cannot read the layout of");
      int n = 0;
      while ((rc = sqlite3_step(columns)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns, 1));
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(columns, 2));
        const int pk = sqlite3_column_int(columns, 5);
        const std::string_view nameText = name ? name : "";
        const std::string_view typeText = type ? type : "";
        const bool expected = (n == 0 && nameText == "key" && typeText == "TEXT" && pk == 1) ||
                              (n == 1 && nameText == "value" && typeText.empty() && pk == 0);
        if (!expected) foreign = true;
        ++n;
      }
      sqlite3_finalize(columns);
      if (rc != SQLITE_DONE) return Classify(rc, "cannot read the layout of");
      if (n != 2) foreign = true;
    }
    if (foreign) {
      Log::Error("SettingsStore:Open : " + Quoted(path) + " is not laid out as a settings store");
      return OpenResult::Corrupt;
    }
    return OpenResult::Ok;
  }

  bool Prepare() {
    const struct {
      sqlite3_stmt** stmt;
      const char* sql;
    } statements[] = {
        {&get, "SELECT value FROM settings WHERE key = ?1"},
        {&set, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)"},
        {&del, "DELETE FROM settings WHERE key = ?1"},
        {&begin, "BEGIN IMMEDIATE"},
        {&commit, "COMMIT"},
        {&rollback, "ROLLBACK"},
    };
    for (const auto& st : statements) {
      const int rc = sqlite3_prepare_v3(db, st.sql, -1, SQLITE_PREPARE_PERSISTENT, st.stmt, nullptr);
      if (rc != SQLITE_OK) {
        Log::Error("SettingsStore:Open : cannot prepare " + std::string(st.sql) + " : " + Error());
        return false;
      }
    }
    return true;
  }

  OpenResult TryOpen(const std::string& file) {
    const bool existed = file != kMemory && std::filesystem::exists(file);
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      const OpenResult r = Classify(rc, "cannot open");
      // Only a file that is there can be read without writing it.
      return existed && r == OpenResult::ReadOnly ? r : OpenResult::Failed;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    // Everything is checked before the first write, so a file kept aside is
    // exactly the one found (switching the journal mode rewrites its header).
    if (const OpenResult r = Check(); r != OpenResult::Ok) return r;
    // A header that forbids writing, on a file the system lets us write, is damage.
    if (sqlite3_db_readonly(db, "main") == 1) {
      if (!OsWritable(file)) return OpenResult::ReadOnly;
      Log::Error("SettingsStore:Open : " + Quoted(path) + " refuses writes although the file is writable");
      return OpenResult::Corrupt;
    }
    // FULL makes a committed save survive a power cut, not only a crash.
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Classify(rc, "cannot set up");
    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Classify(rc, "cannot create table in");
    return Prepare() ? OpenResult::Ok : OpenResult::Failed;
  }

  // The file as it stands, copied into memory: the run reads the saved
  // profile and plays on, and not one byte of the file is written.
  bool OpenReadOnlyCopy() {
    sqlite3* file = nullptr;
    bool ok = false;
    // A write-ahead log in a directory that cannot be written may refuse a
    // plain read-only open; "immutable" reads the database file alone.
    for (const char* mode : {"?mode=ro", "?immutable=1"}) {
      if (file) sqlite3_close_v2(file);
      file = nullptr;
      const std::string uri = "file:" + UriPath(path) + mode;
      ok = sqlite3_open_v2(uri.c_str(), &file, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK;
      if (!ok) continue;
      std::swap(db, file);
      sqlite3_extended_result_codes(db, 1);
      quiet = mode[1] == 'm';
      ok = Check() == OpenResult::Ok;
      quiet = false;
      std::swap(db, file);
      if (ok) break;
    }
    int rc = SQLITE_OK;
    if (ok) {
      rc = sqlite3_open_v2(kMemory, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
      sqlite3_backup* copy = rc == SQLITE_OK ? sqlite3_backup_init(db, "main", file, "main") : nullptr;
      ok = copy && sqlite3_backup_step(copy, -1) == SQLITE_DONE;
      if (copy) ok = sqlite3_backup_finish(copy) == SQLITE_OK && ok;
    }
    if (!ok) Log::Error("SettingsStore:Open : cannot read " + Quoted(path) + " : " + sqlite3_errmsg(file));
    sqlite3_close_v2(file);
    if (ok) ok = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK && Prepare();
    if (!ok) Close();
    return ok;
  }

  // Moves the unusable file (and its write-ahead log) to a name that is not
  // taken yet, so an earlier kept copy is never overwritten.
  bool MoveAside() {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string aside;
    for (int n = 1;; ++n) {
      aside = path + ".corrupt-" + std::to_string(n);
      if (!fs::exists(aside, ec) && !fs::exists(aside + "-wal", ec)) break;
      if (n == 10000) return false;
    }
    fs::rename(path, aside, ec);
    if (ec) {
      Log::Error("SettingsStore:Open : cannot move " + Quoted(path) + " aside : " + ec.message());
      return false;
    }
    // A log left beside the fresh database would be replayed into it.
    if (fs::exists(path + "-wal", ec)) {
      fs::rename(path + "-wal", aside + "-wal", ec);
      if (ec && !fs::remove(path + "-wal", ec)) return false;
    }
    // The shared-memory index is rebuilt from the log; a stale one must not
    // meet the fresh database.
    fs::remove(path + "-shm", ec);
    Log::Error("SettingsStore:Open : kept the unusable database as " + Quoted(aside) + " and started afresh");
    return true;
  }

  void Open(bool readOnly) {
    if (path != kMemory) {
      OpenResult r = readOnly ? OpenResult::ReadOnly : TryOpen(path);
      if (r == OpenResult::Corrupt) {
        Close();
        r = MoveAside() ? TryOpen(path) : OpenResult::Failed;
      }
      if (r == OpenResult::Ok) {
        persistent = true;
        return;
      }
      Close();
      // A file that is there but cannot be written (read-only, or a full
      // disk that has no room for the write-ahead log) is still read.
      std::error_code ec;
      const bool isFile = std::filesystem::is_regular_file(path, ec);
      if ((r == OpenResult::ReadOnly || (r == OpenResult::Failed && isFile)) && OpenReadOnlyCopy()) {
        notSaved = "the saved settings cannot be written";
        notSavedAs = r == OpenResult::ReadOnly || (openFailure & 0xff) != SQLITE_FULL
                         ? SaveProblem::kReadOnly
                         : SaveProblem::kDiskFull;
        Log::Error("SettingsStore:Open : " + Quoted(path) + " cannot be written; nothing will be saved");
        return;
      }
      notSaved = "the settings cannot be stored";
      Log::Error("SettingsStore:Open : settings are kept in memory only; nothing will be saved");
    }
    if (TryOpen(kMemory) != OpenResult::Ok) Close();
  }

  // False when the write must not go ahead: no database, or the batch has
  // already failed and will be rolled back anyway (trying again would wait out
  // the busy timeout once per write while another writer holds the file).
  bool EnsureTransaction() {
    if (!db || batchFailed) return false;
    if (!sqlite3_get_autocommit(db)) return true;
    // SQLite may have rolled the batch back by itself after an I/O error;
    // the writes that went with it are lost, so the next commit must fail.
    const int rc = sqlite3_step(begin);
    sqlite3_reset(begin);
    if (rc != SQLITE_DONE) {
      Log::Error("SettingsStore:Begin : " + Error());
      NoteFailure();
      batchFailed = true;
      return false;
    }
    return true;
  }

  bool Step(sqlite3_stmt* stmt, std::string_view op, std::string_view key) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) return true;
    Log::Error("SettingsStore:" + std::string(op) + " : " + Quoted(key) + " : " + Error());
    NoteFailure();
    batchFailed = true;
    return false;
  }

  bool BindKey(sqlite3_stmt* stmt, std::string_view key) {
    return sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
  }

  // Runs fn on the stored value's column, or returns fallback when there is
  // no row or the read fails.
  template <typename Fn, typename T>
  T Read(std::string_view key, T fallback, Fn fn) {
    if (!db || !BindKey(get, key)) return fallback;
    T result = fallback;
    const int rc = sqlite3_step(get);
    if (rc == SQLITE_ROW) {
      result = fn(get, fallback);
    } else if (rc != SQLITE_DONE) {
      Log::Error("SettingsStore:Get : " + Quoted(key) + " : " + Error());
    }
    sqlite3_reset(get);
    sqlite3_clear_bindings(get);
    return result;
  }
};

SettingsStore::SettingsStore(const std::string& path, Access access) : impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  impl_->Open(access == Access::kReadOnly);
}

SettingsStore::~SettingsStore() {
  Commit();
  impl_->Close();
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) {
  return impl_->Read(key, defaultValue, [](sqlite3_stmt* s, int fallback) {
    switch (sqlite3_column_type(s, 0)) {
      case SQLITE_INTEGER:
        return ClampToInt(sqlite3_column_int64(s, 0));
      case SQLITE_FLOAT: {
        const double d = std::trunc(sqlite3_column_double(s, 0));
        if (std::isnan(d)) return fallback;
        if (d <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
        if (d >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
        return static_cast<int>(d);
      }
      default:
        return fallback;
    }
  });
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) {
  return impl_->Read(key, defaultValue, [](sqlite3_stmt* s, float fallback) {
    switch (sqlite3_column_type(s, 0)) {
      case SQLITE_INTEGER:
        return static_cast<float>(sqlite3_column_int64(s, 0));
      case SQLITE_FLOAT:
        return static_cast<float>(sqlite3_column_double(s, 0));
      default:
        return fallback;
    }
  });
}

bool SettingsStore::HasKey(std::string_view key) {
  return impl_->Read(key, false, [](sqlite3_stmt*, bool) { return true; });
}

void SettingsStore::SetInt(std::string_view key, int value) {
  Impl& d = *impl_;
  if (!d.EnsureTransaction()) return;
  if (!d.BindKey(d.set, key) || sqlite3_bind_int64(d.set, 2, value) != SQLITE_OK) {
    d.batchFailed = true;
    sqlite3_clear_bindings(d.set);
    return;
  }
  d.Step(d.set, "SetInt", key);
}

void SettingsStore::SetFloat(std::string_view key, float value) {
  Impl& d = *impl_;
  if (std::isnan(value)) {
    // SQLite would turn NaN into null; refuse it instead of losing the key.
    Log::Error("SettingsStore:SetFloat : " + Quoted(key) + " : NaN cannot be stored");
    d.batchFailed = true;
    return;
  }
  if (!d.EnsureTransaction()) return;
  if (!d.BindKey(d.set, key) || sqlite3_bind_double(d.set, 2, value) != SQLITE_OK) {
    d.batchFailed = true;
    sqlite3_clear_bindings(d.set);
    return;
  }
  d.Step(d.set, "SetFloat", key);
}

void SettingsStore::DeleteKey(std::string_view key) {
  Impl& d = *impl_;
  if (!d.EnsureTransaction()) return;
  if (!d.BindKey(d.del, key)) {
    d.batchFailed = true;
    return;
  }
  d.Step(d.del, "DeleteKey", key);
}

bool SettingsStore::Commit() {
  Impl& d = *impl_;
  if (!d.db) return false;
  const bool open = !sqlite3_get_autocommit(d.db);
  if (!d.batchFailed) {
    if (!open) return true;
    const int rc = sqlite3_step(d.commit);
    sqlite3_reset(d.commit);
    if (rc == SQLITE_DONE) {
      StorageSync::Request();
      return true;
    }
    Log::Error("SettingsStore:Commit : " + d.Error());
    d.NoteFailure();
  } else {
    Log::Error("SettingsStore:Commit : a write failed; the batch is rolled back");
  }
  if (!sqlite3_get_autocommit(d.db)) {
    sqlite3_step(d.rollback);
    sqlite3_reset(d.rollback);
  }
  d.batchFailed = false;
  return false;
}

bool SettingsStore::IsPersistent() const { return impl_->persistent; }

const std::string& SettingsStore::WhyNotSaved() const { return impl_->notSaved; }

SaveProblem SettingsStore::NotSavedProblem() const {
  return impl_->notSaved.empty() ? SaveProblem::kNone : impl_->notSavedAs;
}

SaveProblem SettingsStore::LastProblem() const {
  switch (impl_->lastFailure & 0xff) {
    case SQLITE_OK:
      return SaveProblem::kNone;
    case SQLITE_FULL:
      return SaveProblem::kDiskFull;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
      return SaveProblem::kReadOnly;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return SaveProblem::kDamaged;
    default:
      return SaveProblem::kFailed;
  }
}

}  // namespace underdig
