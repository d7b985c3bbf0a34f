#include "platform/settings_store.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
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
  // A save's commit uses the store from the file system's writer thread
  // while the frame reads and writes it.
  std::recursive_mutex mutex;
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
  SetAsideReport report;
  SetAsideReport::Found foundAs = SetAsideReport::Found::kDamaged;  // what the last Corrupt verdict saw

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
      foundAs = SetAsideReport::Found::kDamaged;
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
      foundAs = SetAsideReport::Found::kForeign;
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

  // A name beside the store that is not taken yet, so an earlier kept copy
  // is never overwritten; empty when there is none.
  std::string FreeName(const char* tag) const {
    for (int n = 1; n <= 10000; ++n) {
      const std::string aside = path + tag + std::to_string(n);
      if (!IsTaken(aside) && !IsTaken(aside + "-wal")) return aside;
    }
    return {};
  }

  static bool IsTaken(const std::string& p) {
    std::error_code ec;
    return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found && !ec;
  }

  // Moves the unusable file (and its write-ahead log) aside; the path it
  // went to, or empty when it could not be moved.
  std::string MoveAside(const char* tag) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string aside = FreeName(tag);
    if (aside.empty()) return {};
    fs::rename(path, aside, ec);
    if (ec) {
      Log::Error("SettingsStore:Open : cannot move " + Quoted(path) + " aside : " + ec.message());
      return {};
    }
    // A log left beside the fresh database would be replayed into it.
    if (IsTaken(path + "-wal")) {
      fs::rename(path + "-wal", aside + "-wal", ec);
      if (ec && !fs::remove(path + "-wal", ec)) return {};
    }
    // The shared-memory index is rebuilt from the log; a stale one must not
    // meet the fresh database.
    fs::remove(path + "-shm", ec);
    Log::Error("SettingsStore:Open : kept what stood at " + Quoted(path) + " as " + Quoted(aside) +
               " and started afresh");
    return aside;
  }

  // Something that is not a regular file at the store's name (a directory,
  // a link, dangling or not) would keep the store in memory at every start;
  // it is moved aside like any obstacle in the data directory. SQLite itself
  // would follow a link out of the folder.
  bool ClearNonFile() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(path, ec).type();
    if (ec || type == fs::file_type::not_found || type == fs::file_type::regular) return true;
    const std::string aside = MoveAside(".obstacle-");
    if (aside.empty()) return false;
    report = {SetAsideReport::Found::kNotAFile, aside, 0, false};
    return true;
  }

  // Reads every key and value that can still be read from a database that
  // failed its check: a full scan of the table in both directions (a scan
  // stops at the first damaged page), then every key the index still
  // names, looked up in the table one by one.
  struct Value {
    int type = SQLITE_NULL;
    sqlite3_int64 i = 0;
    double d = 0;
    std::string bytes;  ///< text or blob
  };
  using Rows = std::map<std::string, Value>;

  static Rows ReadRows(sqlite3* src) {
    Rows rows;
    auto take = [&rows](sqlite3_stmt* st) {
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      Value v;
      v.type = sqlite3_column_type(st, 1);
      if (!key || v.type == SQLITE_NULL) return;
      if (v.type == SQLITE_INTEGER) {
        v.i = sqlite3_column_int64(st, 1);
      } else if (v.type == SQLITE_FLOAT) {
        v.d = sqlite3_column_double(st, 1);
      } else {
        const void* b = v.type == SQLITE_BLOB ? sqlite3_column_blob(st, 1)
                                              : static_cast<const void*>(sqlite3_column_text(st, 1));
        if (b) v.bytes.assign(static_cast<const char*>(b), static_cast<size_t>(sqlite3_column_bytes(st, 1)));
      }
      rows.emplace(key, std::move(v));
    };
    for (const char* sql : {"SELECT key, value FROM settings NOT INDEXED ORDER BY rowid",
                            "SELECT key, value FROM settings NOT INDEXED ORDER BY rowid DESC"}) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(src, sql, -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) take(st);
      }
      sqlite3_finalize(st);
    }
    // The key comes from the table, not from the index, whose copy may be the damaged one.
    sqlite3_stmt* byRowid = nullptr;
    sqlite3_stmt* index = nullptr;
    if (sqlite3_prepare_v2(src, "SELECT key, value FROM settings WHERE rowid = ?1", -1, &byRowid, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(src,
                           "SELECT rowid FROM settings INDEXED BY sqlite_autoindex_settings_1 ORDER BY key",
                           -1, &index, nullptr) == SQLITE_OK) {
      while (sqlite3_step(index) == SQLITE_ROW) {
        sqlite3_bind_int64(byRowid, 1, sqlite3_column_int64(index, 0));
        if (sqlite3_step(byRowid) == SQLITE_ROW) take(byRowid);
        sqlite3_reset(byRowid);
      }
    }
    sqlite3_finalize(index);
    sqlite3_finalize(byRowid);
    return rows;
  }

  // A header that SQLite refuses (another magic, an impossible page size,
  // versions or a schema format from the future) is mended in a scratch
  // copy, so the pages behind it can still be read.
  static std::vector<std::string> MendedHeaders(const std::string& bytes, bool hasLog) {
    std::vector<std::string> out;
    if (bytes.size() < 100) return out;
    std::string h = bytes.substr(0, 100);
    std::memcpy(h.data(), "SQLite format 3", 16);
    h[18] = h[19] = static_cast<char>(hasLog ? 2 : 1);
    h[21] = 64;
    h[22] = 32;
    h[23] = 32;
    const unsigned format = static_cast<unsigned char>(h[47]);
    if (h[44] || h[45] || h[46] || format < 1 || format > 4) {
      h[44] = h[45] = h[46] = 0;
      h[47] = 4;
    }
    const unsigned size =
        static_cast<unsigned>(static_cast<unsigned char>(h[16])) << 8 | static_cast<unsigned char>(h[17]);
    const bool sizeValid = size == 1 || (size >= 512 && (size & (size - 1)) == 0);
    std::vector<unsigned> sizes;
    if (sizeValid) sizes.push_back(size);
    for (unsigned s : {4096u, 1024u, 512u, 2048u, 8192u, 16384u, 32768u, 1u})
      if (!sizeValid || s != size) sizes.push_back(s);
    for (unsigned s : sizes) {
      h[16] = static_cast<char>(s >> 8);
      h[17] = static_cast<char>(s & 0xff);
      out.push_back(h);
    }
    return out;
  }

  // Copies every readable key and value of the database kept aside at aside
  // into the fresh store; the number copied. The copy aside is never
  // written: it is read from a scratch copy (with its log), removed after.
  int RecoverFrom(const std::string& aside) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string scratch = path + ".recovering";
    auto removeScratch = [&] {
      for (const char* s : {"", "-wal", "-shm", "-journal"}) fs::remove(scratch + s, ec);
    };
    removeScratch();
    std::string bytes;
    {
      std::ifstream in(aside, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const bool hasLog = fs::symlink_status(aside + "-wal", ec).type() == fs::file_type::regular;
    Rows rows;
    std::vector<std::string> headers{bytes.substr(0, std::min<size_t>(bytes.size(), 100))};
    for (std::string& h : MendedHeaders(bytes, hasLog)) headers.push_back(std::move(h));
    for (const std::string& header : headers) {
      removeScratch();
      std::string copy = bytes;
      copy.replace(0, header.size(), header);
      {
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        out.write(copy.data(), static_cast<std::streamsize>(copy.size()));
        if (!out) break;  // no room for a scratch copy: nothing can be read
      }
      if (hasLog) fs::copy_file(aside + "-wal", scratch + "-wal", fs::copy_options::overwrite_existing, ec);
      sqlite3* src = nullptr;
      // Read-write, so the log's committed pages are read with the file;
      // only the scratch copy changes.
      if (sqlite3_open_v2(scratch.c_str(), &src, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(src, 200);
        // Lets a file shorter than its header says be read up to where it ends.
        sqlite3_exec(src, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
        auto found = ReadRows(src);
        if (found.size() > rows.size()) rows = std::move(found);
      }
      sqlite3_close_v2(src);
      if (!rows.empty()) break;
    }
    removeScratch();
    if (rows.empty()) return 0;
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", -1, &insert,
                           nullptr) != SQLITE_OK) {
      sqlite3_finalize(insert);
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return 0;
    }
    bool ok = true;
    for (const auto& [key, value] : rows) {
      sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      // Each value keeps its kind; text and blobs left by a foreign writer read as defaults.
      if (value.type == SQLITE_INTEGER) {
        sqlite3_bind_int64(insert, 2, value.i);
      } else if (value.type == SQLITE_FLOAT) {
        sqlite3_bind_double(insert, 2, value.d);
      } else if (value.type == SQLITE_BLOB) {
        sqlite3_bind_blob(insert, 2, value.bytes.data(), static_cast<int>(value.bytes.size()),
                          SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_text(insert, 2, value.bytes.data(), static_cast<int>(value.bytes.size()),
                          SQLITE_TRANSIENT);
      }
      ok = sqlite3_step(insert) == SQLITE_DONE && ok;
      sqlite3_reset(insert);
      sqlite3_clear_bindings(insert);
    }
    sqlite3_finalize(insert);
    if (!ok || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      Log::Error("SettingsStore:Open : cannot store the values recovered from " + Quoted(aside) + " : " +
                 Error());
      return 0;
    }
    Log::Warning("SettingsStore:Open : recovered " + std::to_string(rows.size()) + " values from " +
                 Quoted(aside));
    return static_cast<int>(rows.size());
  }

  void Open(bool readOnly) {
    if (path != kMemory) {
      OpenResult r = readOnly ? OpenResult::ReadOnly : ClearNonFile() ? TryOpen(path) : OpenResult::Failed;
      std::string aside;
      if (r == OpenResult::Corrupt) {
        Close();
        aside = MoveAside(".corrupt-");
        r = aside.empty() ? OpenResult::Failed : TryOpen(path);
        if (!aside.empty()) report = {foundAs, aside, 0, false};
      }
      if (r == OpenResult::Ok) {
        persistent = true;
        if (!aside.empty()) report.valuesRecovered = RecoverFrom(aside);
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
  std::lock_guard lock(impl_->mutex);
  Commit();
  impl_->Close();
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) {
  std::lock_guard lock(impl_->mutex);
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
  std::lock_guard lock(impl_->mutex);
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
  std::lock_guard lock(impl_->mutex);
  return impl_->Read(key, false, [](sqlite3_stmt*, bool) { return true; });
}

void SettingsStore::SetInt(std::string_view key, int value) {
  std::lock_guard lock(impl_->mutex);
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
  std::lock_guard lock(impl_->mutex);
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
  std::lock_guard lock(impl_->mutex);
  Impl& d = *impl_;
  if (!d.EnsureTransaction()) return;
  if (!d.BindKey(d.del, key)) {
    d.batchFailed = true;
    return;
  }
  d.Step(d.del, "DeleteKey", key);
}

bool SettingsStore::Commit() {
  std::lock_guard lock(impl_->mutex);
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

bool SettingsStore::IsPersistent() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->persistent;
}

std::unique_lock<std::recursive_mutex> SettingsStore::Hold() { return std::unique_lock(impl_->mutex); }

bool SettingsStore::CommitUnlessHeld() {
  std::unique_lock lock(impl_->mutex, std::try_to_lock);
  return !lock.owns_lock() || Commit();
}

const SettingsStore::SetAsideReport& SettingsStore::SetAside() const { return impl_->report; }

void SettingsStore::SetAsideTold() {
  std::lock_guard lock(impl_->mutex);
  impl_->report.told = true;
}

std::vector<std::string> SettingsStore::Keys(std::string_view prefix) {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::string> keys;
  Impl& d = *impl_;
  if (!d.db) return keys;
  sqlite3_stmt* st = nullptr;
  // Bytes compared, not LIKE: '_' and '%' in a prefix are plain characters.
  if (sqlite3_prepare_v2(
          d.db,
          "SELECT key FROM settings WHERE substr(CAST(key AS BLOB), 1, ?2) = CAST(?1 AS BLOB) ORDER BY key",
          -1, &st, nullptr) != SQLITE_OK) {
    Log::Error("SettingsStore:Keys : " + d.Error());
    return keys;
  }
  sqlite3_bind_text(st, 1, prefix.data(), static_cast<int>(prefix.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(prefix.size()));
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (key) keys.emplace_back(key, static_cast<size_t>(sqlite3_column_bytes(st, 0)));
  }
  if (rc != SQLITE_DONE) Log::Error("SettingsStore:Keys : " + d.Error());
  sqlite3_finalize(st);
  return keys;
}

const std::string& SettingsStore::WhyNotSaved() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->notSaved;
}

SaveProblem SettingsStore::NotSavedProblem() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->notSaved.empty() ? SaveProblem::kNone : impl_->notSavedAs;
}

SaveProblem SettingsStore::LastProblem() const {
  std::lock_guard lock(impl_->mutex);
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
