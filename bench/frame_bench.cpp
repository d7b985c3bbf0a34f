// A scripted minute of play on the headless host, frame by frame, on the
// real file system in a temporary data directory: digging down and across
// parcel borders, riding a long tube through parcels beyond the window and
// back, and the map opened and panned. Prints the worst and the
// 99th-percentile frame of game logic (the host's whole Step: input, every
// behaviour, routines, the render list), against a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/file_system.h"
#include "platform/headless/headless_host.h"
#include "platform/log.h"
#include "platform/queued_file_system.h"
#include "platform/random.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "robot/roby.h"
#include "scenes/mine_scene.h"
#include "scenes/offline_ads.h"
#include "scenes/scenes.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/parcel_mngr.h"
#include "world/us.h"

namespace underdig {
namespace {

using Types = CellInfo::CellTypes;
using Items = CellInfo::CellSubTypes;
using States = Roby::RobyStates;

std::string MakeDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "underdig_frame_bench_XXXXXX").string();
  return ::mkdtemp(tmpl.data());
}

// The game's services on a fresh data directory, a returning player, the
// mine scene on the headless host; every frame's time is kept.
class Session {
 public:
  explicit Session(bool queued)
      : dir_(MakeDir()),
        disk_(dir_),
        queued_(queued ? std::make_unique<QueuedFileSystem>(disk_) : nullptr),
        settings_(dir_ + "/settings.sqlite3"),
        random_(5) {
    Log::SetSink([](Log::Level, std::string_view) {});
    Services::files = queued_ ? static_cast<FileSystem*>(queued_.get()) : &disk_;
    Services::settings = &settings_;
    Services::random = &random_;
    Services::ads = &ads_;
    MineScene::options = {};
    RegisterScenes();
    settings_.SetInt("listSlotGameIds_0", 4);
    settings_.SetInt("iSlotNo", 0);
    settings_.SetInt("g_4_iTutorialNo", 4);
    settings_.Commit();
    host_ = std::make_unique<HeadlessHost>(1280, 720);
    host_->LoadScene(MineScene::kName);
    host_->PointerMove({640, 400});
    host_->StepSeconds(0.5f);
  }
  ~Session() {
    host_.reset();
    engine::SceneManager::Unload();
    queued_.reset();
    Services::files = nullptr;
    Services::settings = nullptr;
    Services::random = nullptr;
    Services::ads = nullptr;
    Log::SetSink({});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  HeadlessHost& host() { return *host_; }
  Roby& roby() { return *Roby::ins; }

  // Timed frames; the fuel is topped up so the minute is spent playing.
  void Play(float seconds) {
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int f = 0; f < frames; ++f) {
      if (US::ins) US::ins->fFuelRem = US::ins->GetFuelCapacity();
      const auto t0 = std::chrono::steady_clock::now();
      host_->Step();
      const auto t1 = std::chrono::steady_clock::now();
      frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }

  // Untimed setup: a cell as a test would make it.
  void Put(int x, int y, Types type, Items item = Items::None, float health = 10) {
    if (!ParcelMngr::ins->GetCell(x, y))
      ParcelMngr::ins->MoveTo(static_cast<float>(x), static_cast<float>(y));
    Cell* c = ParcelMngr::ins->GetCell(x, y);
    if (!c) return;
    CellInfo& ci = *c->cellInfo;
    ci.SetCellType(type, true);
    ci.SetCellSubType(item, true);
    ci.SetHealthMax(health, true);
    ci.SetHealth(health, true);
    ci.SetRevealed(true, true);
    c->SetCellInfo(&ci, x, y);
  }
  // Back to where the robot is, as a frame would bring the window.
  void Settle() {
    const engine::Vec3 p = roby().gameObject->localPosition;
    ParcelMngr::ins->MoveTo(p.x, p.y);
  }
  void RestAt(int x, int y) {
    Put(x, y, Types::Dirt_Bg);
    roby().gameObject->localPosition = {static_cast<float>(x), static_cast<float>(y), 0};
    roby().ChangeRobyState(States::Ready);
    roby().UpdateCurPos(static_cast<float>(x), static_cast<float>(y));
  }

  std::vector<double> frameMs;

 private:
  std::string dir_;
  FileSystem disk_;
  std::unique_ptr<QueuedFileSystem> queued_;
  SettingsStore settings_;
  Random random_;
  OfflineAds ads_;
  std::unique_ptr<HeadlessHost> host_;
};

void BM_ScriptedMinute(benchmark::State& state) {
  for (auto _ : state) {
    Session s(state.range(0) == 1);
    HeadlessHost& host = s.host();
    // Dig down from the surface, then right along a seam of soft soil over a
    // parcel border, down a row and back left over it: 24 seconds.
    for (int x = 1; x <= 42; ++x) s.Put(x, -5, Types::Dirt_0, Items::None, 1);
    for (int x = 0; x <= 42; ++x) s.Put(x, -6, Types::Dirt_0, Items::None, 1);
    s.Settle();
    host.SetAxes(0, -1);
    s.Play(5);
    host.SetAxes(1, 0);
    s.Play(9);
    host.SetAxes(0, -1);
    s.Play(1);
    host.SetAxes(-1, 0);
    s.Play(9);
    host.SetAxes(0, 0);
    // A tube of 70 pieces at row -40, ridden to its far end and back,
    // three times: 20 seconds, each ride through seven parcels.
    const int row = -40, x0 = 100, x1 = 170;
    for (int x = x0; x <= x1; ++x) s.Put(x, row, Types::Dirt_Bg, Items::TubeLR);
    s.Put(x0 - 1, row, Types::Dirt_Bg);
    s.Put(x1 + 1, row, Types::Dirt_Bg);
    s.RestAt(x0 - 1, row);
    s.Settle();
    s.Play(1);
    for (int ride = 0; ride < 3; ++ride) {
      host.SetAxes(1, 0);
      s.Play(0.2f);
      host.SetAxes(0, 0);
      s.Play(3.2f);
      host.SetAxes(-1, 0);
      s.Play(0.2f);
      host.SetAxes(0, 0);
      s.Play(3.1f);
    }
    // The map: opened, dragged about over the world, closed: 10 seconds.
    host.ClickButton("btnMap");
    s.Play(1);
    for (int drag = 0; drag < 6; ++drag) {
      host.PointerDown({640, 360});
      for (int k = 1; k <= 40; ++k) {
        host.PointerMove({640.0f + (drag % 2 ? -12.0f : 12.0f) * k, 360.0f + 4.0f * k});
        s.Play(1.0f / 60.0f);
      }
      host.PointerUp({640.0f + (drag % 2 ? -480.0f : 480.0f), 520});
      s.Play(0.8f);
    }
    host.ClickButton("btnMap");
    s.Play(1);
    // Dig on downwards to the end of the minute.
    host.PointerMove({640, 400});
    host.SetAxes(0, -1);
    s.Play(std::max(0.0f, 60.0f - static_cast<float>(s.frameMs.size()) / 60.0f));
    host.SetAxes(0, 0);

    std::vector<double> sorted = s.frameMs;
    std::sort(sorted.begin(), sorted.end());
    const double worst = sorted.back();
    const double p99 = sorted[static_cast<size_t>(0.99 * static_cast<double>(sorted.size() - 1))];
    const double mean =
        std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size());
    constexpr double kFrameMs = 1000.0 / 60.0;
    state.counters["frames"] = static_cast<double>(sorted.size());
    state.counters["worstMs"] = worst;
    state.counters["p99Ms"] = p99;
    state.counters["meanMs"] = mean;
    state.counters["worstOfFrame"] = worst / kFrameMs;
    state.counters["p99OfFrame"] = p99 / kFrameMs;
  }
}
BENCHMARK(BM_ScriptedMinute)->ArgName("queued")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace underdig
