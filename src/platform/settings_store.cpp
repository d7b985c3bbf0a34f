#include "platform/settings_store.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

#include "platform/log.h"

namespace underdig {
namespace {

constexpr const char* kMemory = ":memory:";

// The value column has no declared type, so SQLite keeps each value's own
// kind (integer or real) instead of converting it.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)";

enum class OpenResult { Ok, Corrupt, Failed };

bool IsCorruptCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

int ClampToInt(sqlite3_int64 v) {
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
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
  // A write of the open batch failed: the commit must not keep half of it.
  bool batchFailed = false;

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
    Log::Error("SettingsStore:Open : " + what + " " + Quoted(path) + " : " + Error());
    return IsCorruptCode(rc) ? OpenResult::Corrupt : OpenResult::Failed;
  }

  OpenResult TryOpen(const std::string& file) {
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Classify(rc, "cannot open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    // The first statements read the header; a file of garbage fails here.
    // FULL makes a committed save survive a power cut, not only a crash.
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Classify(rc, "cannot set up");
    // A truncated or damaged file often opens fine and fails only on the
    // page that is missing; the file is small, so check all of it now.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return Classify(rc, "cannot check");
    rc = sqlite3_step(check);
    const unsigned char* verdict = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
    const bool healthy = verdict && std::string_view(reinterpret_cast<const char*>(verdict)) == "ok";
    sqlite3_finalize(check);
    if (!healthy) {
      if (rc != SQLITE_ROW && !IsCorruptCode(rc)) return Classify(rc, "cannot check");
      Log::Error("SettingsStore:Open : damaged database " + Quoted(path));
      return OpenResult::Corrupt;
    }
    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Classify(rc, "cannot create table in");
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
    for (const auto& s : statements) {
      rc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
      if (rc != SQLITE_OK) {
        // A valid database with a settings table of another shape is not
        // ours; keep it aside rather than write into it.
        Classify(rc, "unexpected layout in");
        return OpenResult::Corrupt;
      }
    }
    return OpenResult::Ok;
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

  void Open() {
    if (path != kMemory) {
      OpenResult r = TryOpen(path);
      if (r == OpenResult::Corrupt) {
        Close();
        r = MoveAside() ? TryOpen(path) : OpenResult::Failed;
      }
      if (r == OpenResult::Ok) {
        persistent = true;
        return;
      }
      Close();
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

SettingsStore::SettingsStore(const std::string& path) : impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  impl_->Open();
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
    if (rc == SQLITE_DONE) return true;
    Log::Error("SettingsStore:Commit : " + d.Error());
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

}  // namespace underdig
