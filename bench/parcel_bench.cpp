// Costs of streaming the world, measured on the real file system (atomic,
// flushed writes) in a temporary data directory: loading one parcel, one
// window shift, one jump, the first-start preparation and a save.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/game_mngr.h"
#include "platform/engine/camera.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sprite.h"
#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/queued_file_system.h"
#include "platform/random.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "world/cell_look.h"
#include "world/parcel.h"
#include "world/parcel_file_name.h"
#include "world/parcel_mngr.h"
#include "world/parcel_prefab.h"
#include "world/pooler.h"
#include "world/us.h"

namespace underdig {
namespace {

// Files kept in memory: the world code's own cost, without the disk's
// create, flush and rename of every write.
class MemoryFiles : public FileSystem {
 public:
  using FileSystem::FileSystem;
  bool Exists(const std::string& path) const override { return files_.count(path) > 0; }
  std::optional<std::string> ReadAllText(const std::string& path) const override {
    auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }
  bool WriteAllText(const std::string& path, std::string_view text, Durability durability) override {
    files_[path] = std::string(text);
    return true;
  }
  bool SyncFile(const std::string& path) override { return Exists(path); }
  bool Delete(const std::string& path) override {
    files_.erase(path);
    return true;
  }

 private:
  std::map<std::string, std::string> files_;
};

// A data directory, the services on it, and the world objects of the game
// scene without the start order.
// Where the files go: the disk as the game had it (every write in the
// frame), the disk behind the game's writer thread, or memory.
enum Files { kDisk = 0, kMemory = 1, kQueued = 2 };

std::unique_ptr<FileSystem> MakeFiles(int kind, const std::string& dir, std::unique_ptr<FileSystem>& disk) {
  if (kind == kMemory) return std::make_unique<MemoryFiles>(dir);
  if (kind == kDisk) return std::make_unique<FileSystem>(dir);
  disk = std::make_unique<FileSystem>(dir);
  return std::make_unique<QueuedFileSystem>(*disk);
}

class Bed {
 public:
  explicit Bed(int kind = kDisk)
      : dir_(MakeDir()),
        ownedFiles_(MakeFiles(kind, dir_, disk_)),
        files(*ownedFiles_),
        settings(dir_ + "/settings.sqlite3"),
        random(99) {
    Log::SetSink([](Log::Level, std::string_view) {});
    Services::files = &files;
    Services::settings = &settings;
    Services::random = &random;
    settings.SetInt("listSlotGameIds_0", 1);
    settings.SetInt("iSlotNo", 0);
    settings.Commit();
    us = scene.CreateObject("US")->AddComponent<US>();
    us->LoadGame();
    us->bWorldBuffered = true;
    engine::SceneObject* poolGo = scene.CreateObject("ParcelPool");
    pool = poolGo->AddComponent<Pooler>();
    pool->prefab = ParcelPrefab::Make(10, 10);
    pool->goBase = scene.Instantiate(pool->prefab, poolGo);
    pool->iPoolCount = 9;
    mngr = scene.CreateObject("ParcelMngr")->AddComponent<ParcelMngr>();
    mngr->poolerParcel = pool;
    pool->Fill();
  }
  ~Bed() {
    files.Drain();
    Services::files = nullptr;
    Services::settings = nullptr;
    Services::random = nullptr;
    Log::SetSink({});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  static std::string MakeDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "underdig_bench_XXXXXX").string();
    return ::mkdtemp(tmpl.data());
  }

  std::string dir_;
  std::unique_ptr<FileSystem> disk_;  ///< under a queued one
  std::unique_ptr<FileSystem> ownedFiles_;
  FileSystem& files;
  SettingsStore settings;
  Random random;
  engine::Scene scene{"Mine"};
  US* us = nullptr;
  Pooler* pool = nullptr;
  ParcelMngr* mngr = nullptr;
};

// A jump or a load happens now and then, not in every frame: the writer has
// caught up before the next one, outside the time measured.
void Settle(benchmark::State& state, Bed& bed) {
  state.PauseTiming();
  bed.files.Drain();
  state.ResumeTiming();
}

Parcel* FreeParcel(Bed& bed) {
  engine::SceneObject* go = bed.pool->GetGo();
  go->SetActive(true);
  return go->GetComponent<Parcel>();
}

void BM_ParcelLoadStored(benchmark::State& state) {
  Bed bed;
  Parcel* p = FreeParcel(bed);
  p->StartGame(0, -15);  // generated and stored once
  for (auto _ : state) {
    p->StartGame(0, -15);
    benchmark::DoNotOptimize(p->listCellInfo.data());
  }
}
BENCHMARK(BM_ParcelLoadStored)->Unit(benchmark::kMicrosecond);

void BM_ParcelLoadGenerated(benchmark::State& state) {
  Bed bed(static_cast<int>(state.range(0)));
  Parcel* p = FreeParcel(bed);
  int x = 0;
  for (auto _ : state) {
    p->StartGame(x += 10, -15);  // a block never seen: every cell generated, the game file written
    benchmark::DoNotOptimize(p->listCellInfo.data());
    Settle(state, bed);
  }
}
BENCHMARK(BM_ParcelLoadGenerated)
    ->Unit(benchmark::kMicrosecond)
    ->ArgName("files")
    ->Arg(kDisk)
    ->Arg(kQueued)
    ->Arg(kMemory);

// One shift per iteration, right and left by turns, with the three leaving
// parcels changed so each shift writes three temporary files.
void BM_WindowShift(benchmark::State& state) {
  Bed bed(static_cast<int>(state.range(0)));
  if (state.range(1) == 1) {
    // The cell view dressed as in the game: every bound cell also looks at
    // its neighbours and redraws them.
    static engine::Sprite pictures[64];  // distinct pictures, never drawn
    CellLook* look = bed.scene.CreateObject("CellLook")->AddComponent<CellLook>();
    for (int b = 0; b < CellLook::kBands; ++b) {
      CellLook::Band band;
      band.soil.assign(4, &pictures[0]);
      band.decor.assign(3, &pictures[1]);
      band.stone.assign(2, &pictures[2]);
      band.minerals.assign(18, &pictures[3]);
      for (int m = 0; m < CellLook::kMasks + 4; ++m) band.tunnel.push_back(&pictures[m % 16 + 4]);
      for (int m = 0; m < 2 * CellLook::kMasks; ++m) band.unknown.push_back(&pictures[20 + m]);
      look->bands.push_back(band);
    }
  }
  engine::SceneObject* camGo = bed.scene.CreateObject("Camera");
  camGo->AddComponent<engine::Camera>();
  bed.mngr->MoveTo(0, -15);
  bed.mngr->MoveTo(10, -15);
  bed.mngr->MoveTo(0, -15);  // both sides generated
  bool right = true;
  for (auto _ : state) {
    ParcelMngr& m = *bed.mngr;
    const std::array<Parcel*, 3> leaving = right ? std::array<Parcel*, 3>{m.parcelBL, m.parcelL, m.parcelTL}
                                                 : std::array<Parcel*, 3>{m.parcelBR, m.parcelR, m.parcelTR};
    for (Parcel* p : leaving) p->SetTempFileDirty();
    const float cx = static_cast<float>(m.parcelC->iWorldX);
    camGo->localPosition = {right ? cx + 7.0f : cx - 7.0f, -15.0f, -10.0f};
    m.Update();
    right = !right;
  }
}
BENCHMARK(BM_WindowShift)
    ->Unit(benchmark::kMicrosecond)
    ->ArgNames({"files", "dressed"})
    ->Args({kDisk, 0})
    ->Args({kQueued, 0})
    ->Args({kMemory, 0})
    ->Args({kQueued, 1})
    ->Args({kMemory, 1});

void BM_JumpStored(benchmark::State& state) {
  Bed bed;
  bed.mngr->MoveTo(0, -15);
  bed.mngr->MoveTo(100, -15);
  bool there = false;
  for (auto _ : state) {
    bed.mngr->MoveTo(there ? 100.0f : 0.0f, -15.0f);
    there = !there;
  }
}
BENCHMARK(BM_JumpStored)->Unit(benchmark::kMicrosecond);

void BM_JumpGenerated(benchmark::State& state) {
  Bed bed(static_cast<int>(state.range(0)));
  float x = 0;
  for (auto _ : state) {
    bed.mngr->MoveTo(x += 30.0f, -15.0f);  // nine blocks never seen
    Settle(state, bed);
  }
}
BENCHMARK(BM_JumpGenerated)
    ->Unit(benchmark::kMicrosecond)
    ->ArgName("files")
    ->Arg(kDisk)
    ->Arg(kQueued)
    ->Arg(kMemory);

void BM_FirstStartPreparation(benchmark::State& state) {
  Bed bed;
  int game = 1;
  for (auto _ : state) {
    state.PauseTiming();
    bed.us->listSlotGameIds[0] = ++game;  // a new game: nothing of it on disk
    bed.us->bWorldBuffered = false;
    state.ResumeTiming();
    bed.mngr->StartGame(false);  // 72 parcels prepared, then the start window
  }
}
BENCHMARK(BM_FirstStartPreparation)->Unit(benchmark::kMillisecond)->Iterations(5);

// This thread's CPU time, ms: waits on the disk and other work on the machine do not count.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The same spread over frames as the game runs it (Begin, then a window a
// step, then the start window, then the profile), on the disk or behind the
// writer thread (as the game writes): the slowest step (`worstStepOfFrame`,
// of a 16.7 ms frame; thread CPU in `worstStepCpuOfFrame`), the mean step
// and the number of steps.
void BM_FirstStartSpread(benchmark::State& state) {
  Bed bed(static_cast<int>(state.range(0)));
  int game = 1;
  double worst = 0, worstCpu = 0, total = 0;
  int steps = 0, allSteps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bed.us->listSlotGameIds[0] = ++game;
    bed.us->bWorldBuffered = false;
    bed.files.Drain();
    state.ResumeTiming();
    // Begin in a frame of its own, as the game runs it, then a step a frame.
    steps = 0;
    for (bool done = false; !done; ++steps) {
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = ThreadCpuMs();
      if (steps == 0)
        bed.mngr->BeginStartGame(false);
      else
        done = bed.mngr->StepStartGame();
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      worst = std::max(worst, ms);
      worstCpu = std::max(worstCpu, ThreadCpuMs() - c0);
      total += ms;
    }
    allSteps += steps;
  }
  constexpr double kFrameMs = 1000.0 / 60.0;
  state.counters["worstStepOfFrame"] = worst / kFrameMs;
  state.counters["worstStepCpuOfFrame"] = worstCpu / kFrameMs;
  state.counters["meanStepOfFrame"] = total / std::max(allSteps, 1) / kFrameMs;
  state.counters["steps"] = steps;
}
BENCHMARK(BM_FirstStartSpread)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->ArgName("files")
    ->Arg(kDisk)
    ->Arg(kQueued);

void BM_SaveGame(benchmark::State& state) {
  Bed bed;
  bed.mngr->MoveTo(0, -15);  // nine live
  const std::string text = *bed.files.ReadAllText(bed.files.PathOf("parcel_game_1_p0_m15.txt"));
  for (auto _ : state) {
    state.PauseTiming();
    for (int k = 0; k < 50; ++k) {  // changed parcels that left the window
      const std::string name =
          ParcelFileName::Plain(ParcelFileName::For(ParcelFileName::Kind::Temp, 1, 1000 + 10 * k, -15));
      bed.files.WriteAllText(bed.files.PathOf(name), text);
    }
    state.ResumeTiming();
    if (!bed.mngr->SaveGame()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond)->Iterations(10);

// A save in a data directory that holds many stored parcel files from far
// away: what it costs beyond the files it changes.
void BM_SaveGameAmongStored(benchmark::State& state) {
  Bed bed(static_cast<int>(state.range(0)));
  const int stored = static_cast<int>(state.range(1));
  for (int k = 0; k < stored; ++k) {
    const std::string name = ParcelFileName::Plain(
        ParcelFileName::For(ParcelFileName::Kind::Game, 1, 10000 + 10 * (k % 100), -1000 - 10 * (k / 100)));
    bed.files.WriteAllText(bed.files.PathOf(name), "IsExists : True : System.Boolean",
                           FileSystem::Durability::kCached);
  }
  bed.files.Drain();
  bed.mngr->MoveTo(0, -15);
  for (auto _ : state) {
    if (!bed.mngr->SaveGame()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveGameAmongStored)
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({"files", "stored"})
    ->ArgsProduct({{kDisk, kQueued}, {0, 10000}})
    ->Iterations(10);

}  // namespace
}  // namespace underdig
