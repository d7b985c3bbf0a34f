// Cost of an all-or-nothing world save against writing the same files and
// values directly: nine live parcel files of about 500 entries, a profile
// and cargo of 60 keys, and a number of promoted temporary files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "platform/save_transaction.h"
#include "platform/settings_store.h"

namespace underdig {
namespace {

struct TestDir {
  std::string path;
  TestDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "underdig_bench_XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TestDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

std::string ParcelText(int seed) {
  std::string text;
  for (int i = 0; i < 500; ++i) {
    text += "C_" + std::to_string(i % 10) + "_" + std::to_string(i / 10) +
            "_Type=i:" + std::to_string(seed + i) + "\n";
  }
  return text;
}

std::string GameName(int i) { return "parcel_game_0_p" + std::to_string(i * 10) + "_p0.txt"; }
std::string TempName(int i) { return "parcel_temp_0_m" + std::to_string(i * 10) + "_p0.txt"; }

void WriteTemps(FileSystem& files, int count, const std::string& text) {
  for (int i = 1; i <= count; ++i) files.WriteAllText(files.PathOf(TempName(i)), text);
}

void BM_TransactionSave(benchmark::State& state) {
  const int promoted = static_cast<int>(state.range(0));
  TestDir dir;
  FileSystem files(dir.path);
  SettingsStore store(dir.path + "/settings.sqlite3");
  const std::string text = ParcelText(7);
  for (auto _ : state) {
    state.PauseTiming();
    WriteTemps(files, promoted, text);
    state.ResumeTiming();
    SaveTransaction save(files, store);
    for (int i = 0; i < 9; ++i) save.Stage(GameName(i), text);
    for (int i = 1; i <= promoted; ++i)
      save.StageMove(TempName(i), "parcel_game_0_m" + std::to_string(i * 10) + "_p0.txt");
    for (int k = 0; k < 60; ++k) save.StageSetting("g_0_key" + std::to_string(k), k);
    if (!save.Commit()) state.SkipWithError("save failed");
  }
}

// The same changes without staging or journal: each file written in place
// (still through a temporary file), the values in one store commit.
void BM_DirectSave(benchmark::State& state) {
  const int promoted = static_cast<int>(state.range(0));
  TestDir dir;
  FileSystem files(dir.path);
  SettingsStore store(dir.path + "/settings.sqlite3");
  const std::string text = ParcelText(7);
  for (auto _ : state) {
    state.PauseTiming();
    WriteTemps(files, promoted, text);
    state.ResumeTiming();
    for (int i = 0; i < 9; ++i) files.WriteAllText(files.PathOf(GameName(i)), text);
    for (int i = 1; i <= promoted; ++i) {
      files.Move(files.PathOf(TempName(i)),
                 files.PathOf("parcel_game_0_m" + std::to_string(i * 10) + "_p0.txt"));
    }
    for (int k = 0; k < 60; ++k) store.SetInt("g_0_key" + std::to_string(k), k);
    if (!store.Commit()) state.SkipWithError("save failed");
  }
}

BENCHMARK(BM_TransactionSave)->Arg(0)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectSave)->Arg(0)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace underdig
