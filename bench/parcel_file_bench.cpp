// Cost of one parcel file: 501 entries (IsExists plus five per cell of a
// 10x10 block), about 18 KB of text, read and parsed, and written back.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/services.h"
#include "world/parcel_file.h"

namespace underdig {
namespace {

// Writes land in memory: separates the table's own cost from the disk's.
class MemoryFiles : public FileSystem {
 public:
  using FileSystem::FileSystem;
  bool Exists(const std::string& path) const override { return path == stored_; }
  std::optional<std::string> ReadAllText(const std::string& path) const override {
    if (path != stored_) return std::nullopt;
    return text_;
  }
  bool WriteAllText(const std::string& path, std::string_view text, Durability durability) override {
    stored_ = path;
    text_ = std::string(text);
    return true;
  }
  bool SyncFile(const std::string& path) override { return Exists(path); }
  bool Delete(const std::string& path) override {
    if (path == stored_) stored_.clear();
    return true;
  }

 private:
  std::string stored_;
  std::string text_;
};

void FillParcel(ParcelFile& f) {
  f.SetBool("IsExists", true);
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) {
      const std::string prefix = std::to_string(i) + "_" + std::to_string(j) + "_";
      const int kind = (i * 7 + j * 3) % 9;
      f.SetInt(prefix + "cellType", kind - 1);
      f.SetFloat(prefix + "fHealthMax", 100.0f + 25.0f * kind);
      f.SetFloat(prefix + "fHealth", kind % 3 ? (100.0f + 25.0f * kind) / 3.0f : -0.4271f * (j + 1));
      f.SetInt(prefix + "cellSubType", kind % 4 ? 0 : 100 + j);
      f.SetBool(prefix + "bRevealed", (i + j) % 2 == 0);
    }
  }
}

std::string MakeTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "underdig_bench_XXXXXX").string();
  return ::mkdtemp(tmpl.data());
}

struct Setup {
  std::string dir = MakeTempDir();
  MemoryFiles memory{dir};
  FileSystem disk{dir};
  explicit Setup(bool onDisk, bool enciphered) {
    Log::SetSink([](Log::Level, std::string_view) {});
    Services::files = onDisk ? &disk : static_cast<FileSystem*>(&memory);
    ParcelFile f("parcel_game_0_p0_m5");
    FillParcel(f);
    f.EnableEncryption(enciphered);
    f.Flush();
  }
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    Services::files = nullptr;
    Log::SetSink({});
  }
};

// Construction: read the file and parse it.
void BM_Load(benchmark::State& state) {
  Setup setup(false, state.range(0) != 0);
  for (auto _ : state) {
    ParcelFile f("parcel_game_0_p0_m5");
    benchmark::DoNotOptimize(f.Count());
  }
  ParcelFile f("parcel_game_0_p0_m5");
  state.counters["entries"] = static_cast<double>(f.Count());
  state.counters["bytes"] = static_cast<double>(f.Serialize().size());
}
BENCHMARK(BM_Load)->ArgName("enciphered")->Arg(0)->Arg(1);

// Flush of a changed table: serialize (and encipher) and hand it to the file system.
void BM_Flush(benchmark::State& state) {
  Setup setup(false, state.range(0) != 0);
  ParcelFile f("parcel_game_0_p0_m5");
  f.EnableEncryption(state.range(0) != 0);
  f.SetBool("IsExists", true);
  for (auto _ : state) f.Flush();
}
BENCHMARK(BM_Flush)->ArgName("enciphered")->Arg(0)->Arg(1);

// What a parcel does when it is bound and saved: load, set its whole block, flush.
void BM_LoadSetFlush(benchmark::State& state) {
  Setup setup(false, state.range(0) != 0);
  for (auto _ : state) {
    ParcelFile f("parcel_game_0_p0_m5");
    f.EnableEncryption(state.range(0) != 0);
    FillParcel(f);
    f.Flush();
  }
}
BENCHMARK(BM_LoadSetFlush)->ArgName("enciphered")->Arg(0)->Arg(1);

// The same through the real file system, each write synced to disk.
void BM_LoadFlushOnDisk(benchmark::State& state) {
  Setup setup(true, false);
  for (auto _ : state) {
    ParcelFile f("parcel_game_0_p0_m5");
    f.SetBool("IsExists", true);
    f.Flush();
  }
}
BENCHMARK(BM_LoadFlushOnDisk)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace underdig
