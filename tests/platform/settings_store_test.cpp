#include "platform/settings_store.h"
#include "platform/storage_sync.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "test_dir.h"

namespace underdig {
namespace {

namespace fs = std::filesystem;

// Keeps the log quiet and counts its errors while a test runs.
struct LogCapture {
  int errors = 0;
  LogCapture() {
    Log::SetSink([this](Log::Level level, std::string_view) { errors += level == Log::Level::Error; });
  }
  ~LogCapture() { Log::SetSink({}); }
};

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SettingsStoreTest, TypedValuesAndDefaults) {
  SettingsStore store(":memory:");
  EXPECT_FALSE(store.IsPersistent());
  EXPECT_EQ(store.GetInt("missing", -7), -7);
  EXPECT_EQ(store.GetFloat("missing", 2.5f), 2.5f);
  EXPECT_FALSE(store.HasKey("missing"));

  store.SetInt("i", -42);
  store.SetInt("max", std::numeric_limits<int>::max());
  store.SetFloat("f", 0.1f);
  store.SetFloat("big", 3.0e9f);
  store.SetFloat("neg", -2.75f);
  store.SetInt("", 5);  // an empty key is a key like any other
  EXPECT_TRUE(store.Commit());

  EXPECT_EQ(store.GetInt("i"), -42);
  EXPECT_EQ(store.GetInt("max"), std::numeric_limits<int>::max());
  EXPECT_EQ(store.GetFloat("f"), 0.1f);  // exact: a float survives the trip through double
  EXPECT_EQ(store.GetInt(""), 5);
  // The other kind converts: truncated towards zero, clamped to int.
  EXPECT_EQ(store.GetFloat("i"), -42.0f);
  EXPECT_EQ(store.GetInt("neg"), -2);
  EXPECT_EQ(store.GetInt("big"), std::numeric_limits<int>::max());

  store.SetInt("i", 9);  // overwrite keeps one row
  store.DeleteKey("f");
  EXPECT_TRUE(store.Commit());
  EXPECT_EQ(store.GetInt("i"), 9);
  EXPECT_FALSE(store.HasKey("f"));
  EXPECT_EQ(store.GetFloat("f", 1.0f), 1.0f);
  EXPECT_TRUE(store.Commit());  // nothing open: nothing to do
}

TEST(SettingsStoreTest, WritesOutliveTheStoreAndCommitIsReadableAtOnce) {
  TestDir dir;
  const std::string path = dir.path + "/settings.sqlite3";
  {
    SettingsStore store(path);
    EXPECT_TRUE(store.IsPersistent());
    store.SetInt("a", 1);
    EXPECT_EQ(store.GetInt("a"), 1);  // an open batch reads its own writes
    EXPECT_TRUE(store.Commit());
    store.SetFloat("b", 4.5f);  // left open: the destructor commits it
  }
  SettingsStore store(path);
  EXPECT_TRUE(store.IsPersistent());
  EXPECT_EQ(store.GetInt("a"), 1);
  EXPECT_EQ(store.GetFloat("b"), 4.5f);
}

// The browser copies the data directory after a commit that wrote something.
TEST(SettingsStoreTest, OnlyACommitThatWroteAsksForTheStorageCopy) {
  SettingsStore store(":memory:");
  StorageSync::FlushRequested();
  EXPECT_TRUE(store.Commit());
  EXPECT_FALSE(StorageSync::Requested());
  store.SetInt("a", 1);
  EXPECT_TRUE(store.Commit());
  EXPECT_TRUE(StorageSync::Requested());
  StorageSync::FlushRequested();
  EXPECT_FALSE(StorageSync::Requested());
}

TEST(SettingsStoreTest, CommittedWritesAreSeenByAnotherConnection) {
  TestDir dir;
  const std::string path = dir.path + "/settings.sqlite3";
  SettingsStore store(path);
  store.SetInt("k", 3);
  ASSERT_TRUE(store.Commit());
  SettingsStore other(path);
  EXPECT_EQ(other.GetInt("k"), 3);
}

// A save's commit holds the store on the writer thread: the frame's own
// commit does not wait for it, the frame's writes before it land in a batch
// of their own, and the holder's batch holds only its values.
TEST(SettingsStoreTest, TheFramesCommitSkipsWhileAnotherThreadHoldsTheStore) {
  TestDir dir;
  const std::string path = dir.path + "/settings.sqlite3";
  SettingsStore store(path);
  store.SetInt("frame", 1);  // the frame's write, not committed yet
  std::promise<void> holding, release;
  std::thread saver([&] {
    const auto hold = store.Hold();
    EXPECT_TRUE(store.Commit());  // the frame's batch, alone
    holding.set_value();
    release.get_future().wait();
    store.SetInt("save", 2);
    EXPECT_TRUE(store.Commit());
  });
  holding.get_future().wait();
  EXPECT_TRUE(store.CommitUnlessHeld());  // returns at once
  SettingsStore other(path);
  EXPECT_EQ(other.GetInt("frame"), 1);
  EXPECT_FALSE(other.HasKey("save"));
  release.set_value();
  saver.join();
  EXPECT_EQ(other.GetInt("save"), 2);
}

TEST(SettingsStoreTest, FailedWriteRollsBackTheWholeBatch) {
  LogCapture log;
  SettingsStore store(":memory:");
  store.SetInt("kept", 1);
  ASSERT_TRUE(store.Commit());

  store.SetInt("kept", 2);
  store.SetInt("new", 3);
  store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  store.SetInt("after", 4);
  EXPECT_FALSE(store.Commit());
  EXPECT_GT(log.errors, 0);
  EXPECT_EQ(store.GetInt("kept"), 1);
  EXPECT_FALSE(store.HasKey("new"));
  EXPECT_FALSE(store.HasKey("nan"));
  EXPECT_FALSE(store.HasKey("after"));

  // The failure belongs to that batch only.
  store.SetInt("kept", 5);
  EXPECT_TRUE(store.Commit());
  EXPECT_EQ(store.GetInt("kept"), 5);
}

TEST(SettingsStoreTest, BatchThatCouldNotStartIsNotHalfCommitted) {
  LogCapture log;
  TestDir dir;
  const std::string path = dir.path + "/settings.sqlite3";
  SettingsStore store(path);
  ASSERT_TRUE(store.IsPersistent());

  // Another writer holds the database, so the first write cannot begin the
  // batch; the writes after it give up at once instead of waiting again.
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &locker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) store.SetInt("first", i);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
  ASSERT_EQ(sqlite3_exec(locker, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(locker);

  store.SetInt("second", 2);
  EXPECT_FALSE(store.HasKey("second"));
  EXPECT_FALSE(store.Commit());
  EXPECT_FALSE(store.HasKey("first"));
  EXPECT_FALSE(store.HasKey("second"));
  store.SetInt("third", 3);
  EXPECT_TRUE(store.Commit());
  EXPECT_EQ(store.GetInt("third"), 3);
}

TEST(SettingsStoreTest, CorruptFileIsKeptAsideAndReplaced) {
  LogCapture log;
  TestDir dir;
  const std::string path = dir.path + "/settings.sqlite3";
  const std::string garbage(4096, '\x5a');
  WriteBytes(path, garbage);
  WriteBytes(path + "-wal", "a log of the garbage");
  WriteBytes(dir.path + "/settings.sqlite3.corrupt-1", "an earlier copy");
  {
    SettingsStore store(path);
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.GetInt("a", 8), 8);
    store.SetInt("a", 1);
    EXPECT_TRUE(store.Commit());
  }
  EXPECT_GT(log.errors, 0);
  // The earlier kept copy is not overwritten; the garbage goes to the next free name.
  EXPECT_EQ(ReadBytes(dir.path + "/settings.sqlite3.corrupt-1"), "an earlier copy");
  EXPECT_EQ(ReadBytes(dir.path + "/settings.sqlite3.corrupt-2"), garbage);
  // Its log never meets the fresh database.
  EXPECT_NE(ReadBytes(path + "-wal"), "a log of the garbage");
  SettingsStore store(path);
  EXPECT_EQ(store.GetInt("a"), 1);
}

TEST(SettingsStoreTest, DamagedPagesAreDetected) {
  LogCapture log;
  TestDir dir;
  const std::string path = dir.path + "/settings.sqlite3";
  {
    SettingsStore store(path);
    for (int i = 0; i < 2000; ++i) store.SetInt("key_" + std::to_string(i), i);
    ASSERT_TRUE(store.Commit());
  }
  // A valid header over pages of garbage: the file opens, its content is lost.
  std::string bytes = ReadBytes(path);
  ASSERT_GT(bytes.size(), 8192u);
  for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  WriteBytes(path, bytes);
  SettingsStore store(path);
  EXPECT_TRUE(store.IsPersistent());
  EXPECT_TRUE(fs::exists(path + ".corrupt-1"));
  EXPECT_FALSE(store.HasKey("key_5"));
  store.SetInt("fresh", 1);
  EXPECT_TRUE(store.Commit());
}

// Files that are not a usable store, however SQLite words it: each is kept
// aside exactly as it was found, and the store starts afresh and saves.
TEST(SettingsStoreTest, UnusableStoresAreKeptAsideUntouched) {
  LogCapture log;
  // A healthy store of ours with 200 keys, as SQLite writes it.
  auto healthy = [](const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
                 "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
                 "INSERT INTO settings SELECT 'k' || i, i FROM n",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  };
  auto sql = [](const char* statements) {
    return [statements](const std::string& path) {
      sqlite3* db = nullptr;
      sqlite3_open(path.c_str(), &db);
      sqlite3_exec(db, statements, nullptr, nullptr, nullptr);
      sqlite3_close(db);
    };
  };
  auto patch = [healthy](size_t at, char byte) {
    return [healthy, at, byte](const std::string& path) {
      healthy(path);
      std::string bytes = ReadBytes(path);
      bytes[at] = byte;
      WriteBytes(path, bytes);
    };
  };
  // The index holds the last key a second time, spelled differently: every
  // page is sound (a quick check passes), but index and table disagree.
  auto indexDamage = [healthy](const std::string& path) {
    healthy(path);
    std::string bytes = ReadBytes(path);
    const size_t table = bytes.find("k299");
    const size_t index = bytes.find("k299", table + 1);
    ASSERT_NE(index, std::string::npos);
    bytes[index + 3] = 'z';
    WriteBytes(path, bytes);
  };
  using Found = SettingsStore::SetAsideReport::Found;
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    Found found;
    int recovered;  // keys read back from the copy into the fresh store
  } cases[] = {
      {"write version from the future (\"readonly database\")", patch(18, 3), Found::kDamaged, 200},
      {"read version from the future", patch(19, 3), Found::kDamaged, 200},
      {"schema format from the future (\"unsupported file format\")", patch(47, 9), Found::kDamaged, 200},
      {"another header magic", patch(3, 'X'), Found::kDamaged, 200},
      {"an impossible page size", patch(16, 3), Found::kDamaged, 200},
      {"index out of step with its table", indexDamage, Found::kDamaged, 200},
      {"a TEXT value column",
       sql("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value TEXT);"
           "INSERT INTO settings VALUES ('k100', 'text')"),
       Found::kForeign, 1},
      {"no primary key", sql("CREATE TABLE settings (key TEXT NOT NULL, value NOT NULL)"), Found::kForeign,
       0},
      {"a third column", sql("CREATE TABLE settings (key TEXT PRIMARY KEY, value, extra)"), Found::kForeign,
       0},
      {"columns of other names", sql("CREATE TABLE settings (name TEXT, other INTEGER)"), Found::kForeign, 0},
      {"another program's tables", sql("CREATE TABLE notes (t TEXT)"), Found::kForeign, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestDir dir;
    const std::string path = dir.path + "/settings.sqlite3";
    c.make(path);
    const std::string original = ReadBytes(path);
    ASSERT_FALSE(original.empty());
    {
      SettingsStore store(path);
      EXPECT_TRUE(store.IsPersistent());
      EXPECT_TRUE(store.WhyNotSaved().empty());
      EXPECT_EQ(store.SetAside().found, c.found);
      EXPECT_EQ(store.SetAside().copyPath, path + ".corrupt-1");
      EXPECT_EQ(store.SetAside().valuesRecovered, c.recovered);
      EXPECT_EQ(store.HasKey("k100"), c.recovered > 0);
      if (c.recovered == 200) {
        EXPECT_EQ(store.GetInt("k299"), 299);
      }
      store.SetInt("a", 1);
      EXPECT_TRUE(store.Commit());
    }
    EXPECT_EQ(ReadBytes(path + ".corrupt-1"), original);
    SettingsStore again(path);
    EXPECT_EQ(again.GetInt("a"), 1);
    EXPECT_FALSE(fs::exists(path + ".corrupt-2"));
  }
  // The healthy store itself is used as it is.
  TestDir dir;
  healthy(dir.path + "/settings.sqlite3");
  SettingsStore store(dir.path + "/settings.sqlite3");
  EXPECT_EQ(store.GetInt("k299"), 299);
  EXPECT_EQ(store.SetAside().found, Found::kNothing);
  EXPECT_FALSE(fs::exists(dir.path + "/settings.sqlite3.corrupt-1"));
}

// The page numbers of the leaves under a table's root page (an interior page).
std::vector<uint32_t> LeafPages(const std::string& bytes, uint32_t root, uint32_t pageSize) {
  const size_t page = static_cast<size_t>(root - 1) * pageSize;
  const size_t header = page + (root == 1 ? 100 : 0);
  auto u16 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at]) << 8 |
                                 static_cast<unsigned char>(bytes[at + 1]));
  };
  auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
  std::vector<uint32_t> leaves;
  if (bytes[header] != 0x05 && bytes[header] != 0x02) return leaves;  // interior: table, index
  const uint32_t cells = u16(header + 3);
  for (uint32_t i = 0; i < cells; ++i) leaves.push_back(u32(page + u16(header + 12 + 2 * i)));
  leaves.push_back(u32(header + 8));
  return leaves;
}

// A damaged or cut store gives back every value that can still be read:
// the pages before and after a damaged one, the pages a cut file still has.
TEST(SettingsStoreTest, DamagedStoreGivesBackEveryReadableValue) {
  LogCapture log;
  constexpr int kKeys = 3000;
  auto make = [](const std::string& path) {
    SettingsStore store(path);
    for (int i = 0; i < kKeys; ++i) store.SetInt("key_" + std::to_string(i), i);
    store.SetFloat("f", 2.5f);
    ASSERT_TRUE(store.Commit());
  };
  auto rootOf = [](const std::string& path, const char* name) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
    const uint32_t root =
        sqlite3_step(st) == SQLITE_ROW ? static_cast<uint32_t>(sqlite3_column_int(st, 0)) : 0;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return root;
  };
  const struct {
    const char* what;
    std::function<void(const std::string& path, std::string& bytes)> damage;
    int atLeast;           // values that must come back
    const char* mustHave;  // a key from beyond the damage
  } cases[] = {
      {"a zeroed table page in the middle",
       [&](const std::string& path, std::string& bytes) {
         const auto leaves = LeafPages(bytes, rootOf(path, "settings"), 4096);
         ASSERT_GT(leaves.size(), 4u);
         const uint32_t mid = leaves[leaves.size() / 2];
         std::fill(bytes.begin() + (mid - 1) * 4096, bytes.begin() + mid * 4096, '\0');
       },
       kKeys / 2, "key_2999"},
      {"a zeroed index page",
       [&](const std::string& path, std::string& bytes) {
         const auto leaves = LeafPages(bytes, rootOf(path, "sqlite_autoindex_settings_1"), 4096);
         ASSERT_GT(leaves.size(), 2u);
         std::fill(bytes.begin() + (leaves[1] - 1) * 4096, bytes.begin() + leaves[1] * 4096, '\0');
       },
       kKeys + 1, "key_1500"},
      {"the file cut in half",
       [](const std::string&, std::string& bytes) { bytes.resize(bytes.size() / 2 / 4096 * 4096); }, 100,
       "key_0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestDir dir;
    const std::string path = dir.path + "/settings.sqlite3";
    make(path);
    std::string bytes = ReadBytes(path);
    c.damage(path, bytes);
    WriteBytes(path, bytes);
    SettingsStore store(path);
    EXPECT_EQ(store.SetAside().found, SettingsStore::SetAsideReport::Found::kDamaged);
    EXPECT_GE(store.SetAside().valuesRecovered, c.atLeast);
    EXPECT_TRUE(store.HasKey(c.mustHave));
    EXPECT_EQ(store.GetInt(c.mustHave, -1), std::stoi(std::string(c.mustHave).substr(4)));
    EXPECT_TRUE(ReadBytes(path + ".corrupt-1") == bytes);
    // No scratch copy is left behind.
    EXPECT_FALSE(fs::exists(path + ".recovering"));
  }
}

// A directory or a link at the store's name is moved out of the way, like
// any obstacle, and the store is kept on disk again; a link is never
// followed out of the folder.
TEST(SettingsStoreTest, ANonFileAtTheStoresNameIsMovedAside) {
  LogCapture log;
  TestDir outside;
  {
    SettingsStore elsewhere(outside.path + "/other.sqlite3");
    elsewhere.SetInt("g_0_iCoinCount", 5);
    ASSERT_TRUE(elsewhere.Commit());
  }
  const std::string outsideBytes = ReadBytes(outside.path + "/other.sqlite3");
  const struct {
    const char* what;
    std::function<void(const std::string&)> plant;
  } cases[] = {
      {"a directory", [](const std::string& p) { fs::create_directories(p + "/inside"); }},
      {"a link out of the folder",
       [&](const std::string& p) { fs::create_symlink(outside.path + "/other.sqlite3", p); }},
      {"a dangling link", [](const std::string& p) { fs::create_symlink(p + ".nowhere", p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestDir dir;
    const std::string path = dir.path + "/settings.sqlite3";
    c.plant(path);
    {
      SettingsStore store(path);
      EXPECT_TRUE(store.IsPersistent());
      EXPECT_EQ(store.SetAside().found, SettingsStore::SetAsideReport::Found::kNotAFile);
      EXPECT_EQ(store.SetAside().copyPath, path + ".obstacle-1");
      EXPECT_FALSE(store.HasKey("g_0_iCoinCount"));
      store.SetInt("a", 1);
      EXPECT_TRUE(store.Commit());
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_TRUE(fs::exists(fs::symlink_status(path + ".obstacle-1")));
    SettingsStore again(path);
    EXPECT_EQ(again.GetInt("a"), 1);
    EXPECT_EQ(again.SetAside().found, SettingsStore::SetAsideReport::Found::kNothing);
  }
  EXPECT_EQ(ReadBytes(outside.path + "/other.sqlite3"), outsideBytes);
}

TEST(SettingsStoreTest, KeysListsByPrefixAsBytes) {
  SettingsStore store(":memory:");
  for (const char* k : {"g_1_a", "g_1_b", "g_12_a", "bag_1_0", "g%1"}) store.SetInt(k, 1);
  ASSERT_TRUE(store.Commit());
  EXPECT_EQ(store.Keys("g_1_"), (std::vector<std::string>{"g_1_a", "g_1_b"}));
  EXPECT_EQ(store.Keys("g_").size(), 3u);
  EXPECT_EQ(store.Keys("").size(), 5u);
}

// A store that exists but may not be written: the saved values are read,
// the run's writes stay in memory, and the file is never touched.
TEST(SettingsStoreTest, ReadOnlyStoreReadsTheSavedValuesAndNeverWritesTheFile) {
  LogCapture log;
  TestDir dir;
  const std::string path = dir.path + "/settings.sqlite3";
  {
    SettingsStore store(path);
    store.SetInt("g_0_iCoinCount", 740);
    store.SetFloat("g_0_fFuelRem", 12.5f);
    ASSERT_TRUE(store.Commit());
  }
  const std::string original = ReadBytes(path);
  {
    SettingsStore store(path, SettingsStore::Access::kReadOnly);
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_FALSE(store.WhyNotSaved().empty());
    EXPECT_EQ(store.GetInt("g_0_iCoinCount"), 740);
    EXPECT_EQ(store.GetFloat("g_0_fFuelRem"), 12.5f);
    store.SetInt("g_0_iCoinCount", 0);
    EXPECT_TRUE(store.Commit());
    EXPECT_EQ(store.GetInt("g_0_iCoinCount"), 0);  // the run sees its own writes
  }
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_EQ(ReadBytes(path + "-wal"), "");
  SettingsStore store(path);
  EXPECT_EQ(store.GetInt("g_0_iCoinCount"), 740);
}

// The same found on its own: a data directory on a read-only disk.
TEST(SettingsStoreTest, StoreOnAReadOnlyDiskIsReadAndNeverWritten) {
  LogCapture log;
  TestDir dir;
  const std::string path = dir.path + "/settings.sqlite3";
  {
    SettingsStore store(path);
    store.SetInt("g_0_iCoinCount", 740);
    ASSERT_TRUE(store.Commit());
  }
  const std::string original = ReadBytes(path);
  ReadOnlyMount readOnly(dir.path);
  if (!readOnly.Active()) GTEST_SKIP() << "cannot mount here";
  {
    SettingsStore store(path);
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_FALSE(store.WhyNotSaved().empty());
    EXPECT_EQ(store.GetInt("g_0_iCoinCount"), 740);
    store.SetInt("g_0_iCoinCount", 1);
    EXPECT_TRUE(store.Commit());
  }
  readOnly.Undo();
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
}

TEST(SettingsStoreTest, ForeignValueKindsReadAsDefault) {
  TestDir dir;
  const std::string path = dir.path + "/settings.sqlite3";
  { SettingsStore store(path); }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db, "INSERT INTO settings VALUES ('t', 'text'), ('b', x'01')", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
  SettingsStore store(path);
  EXPECT_EQ(store.GetInt("t", 6), 6);
  EXPECT_EQ(store.GetFloat("b", 1.5f), 1.5f);
  EXPECT_TRUE(store.HasKey("t"));
}

TEST(SettingsStoreTest, UnopenablePathFallsBackToMemory) {
  LogCapture log;
  TestDir dir;
  const std::string path = dir.path + "/no/such/dir/settings.sqlite3";
  SettingsStore store(path);
  EXPECT_FALSE(store.IsPersistent());
  store.SetInt("a", 2);
  EXPECT_TRUE(store.Commit());
  EXPECT_EQ(store.GetInt("a"), 2);
  EXPECT_GT(log.errors, 0);
  EXPECT_FALSE(fs::exists(dir.path + "/no"));
}

}  // namespace
}  // namespace underdig
