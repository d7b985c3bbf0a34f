#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/game_mngr.h"
#include "platform/engine/camera.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/parcel.h"
#include "world/parcel_file.h"
#include "world/parcel_mngr.h"
#include "world/parcel_prefab.h"
#include "world/pooler.h"
#include "world/us.h"

namespace underdig::testing {

// One run of the game scene's world on a data directory: services, profile,
// parcel pool, window, game manager and a camera as the window's target.
// Destroying it and making another on the same directory is a restart.
class World {
 public:
  explicit World(const std::string& dataDir, int gameId = 1, int poolCount = 9,
                 std::unique_ptr<FileSystem> fileSystem = nullptr,
                 SettingsStore::Access access = SettingsStore::Access::kReadWrite)
      : files(fileSystem ? std::move(fileSystem) : std::make_unique<FileSystem>(dataDir)),
        settings(std::make_unique<SettingsStore>(dataDir + "/settings.sqlite3", access)),
        random(std::make_unique<Random>(1234)) {
    Services::files = files.get();
    Services::settings = settings.get();
    Services::random = random.get();
    settings->SetInt("listSlotGameIds_0", gameId);
    settings->SetInt("iSlotNo", 0);
    settings->Commit();
    scene = std::make_unique<engine::Scene>("Mine");
    us = scene->CreateObject("US")->AddComponent<US>();
    engine::SceneObject* poolGo = scene->CreateObject("ParcelPool");
    pool = poolGo->AddComponent<Pooler>();
    pool->prefab = ParcelPrefab::Make(10, 10);
    pool->goBase = scene->Instantiate(pool->prefab, poolGo);
    pool->iPoolCount = poolCount;
    mngr = scene->CreateObject("ParcelMngr")->AddComponent<ParcelMngr>();
    mngr->poolerParcel = pool;
    game = scene->CreateObject("GameMngr")->AddComponent<GameMngr>();
    camGo = scene->CreateObject("Camera");
    camGo->AddComponent<engine::Camera>();
    camGo->localPosition = {0, -3, -10};
  }

  ~World() {
    scene.reset();
    settings.reset();
    Services::files = nullptr;
    Services::settings = nullptr;
    Services::random = nullptr;
  }

  // Marks the game as started before: a start then neither builds the 72
  // parcels of a new game nor lays the sample tube (tests that are not about
  // them stay quick and see untouched terrain).
  World& Prepared() {
    const std::string prefix = "g_" + std::to_string(us->GetGameId()) + "_";
    settings->SetInt(prefix + "bWorldBuffered", 1);
    settings->SetInt(prefix + "bTubeSampleCreated", 1);
    settings->Commit();
    return *this;
  }

  // The frames of the start: the pool fills and the start order runs (a new
  // game's world is made a window a frame while the scene is held).
  World& Start() {
    Step(0.0f);
    while (scene->Held()) Step(0.0f);
    return *this;
  }

  // Frames as the engine runs them: no updates while the scene is held.
  void Step(float dt = 0.25f, int frames = 1) {
    for (int k = 0; k < frames; ++k) {
      engine::Time::deltaTime = dt;
      scene->RunStarts();
      if (scene->RunHold()) scene->RunUpdates();
      scene->FlushDestroyed();
      settings->Commit();
    }
  }

  void Target(float x, float y) { camGo->localPosition = {x, y, -10}; }

  Cell* At(int x, int y) const { return mngr->GetCell(x, y); }
  CellInfo& Info(int x, int y) const { return *At(x, y)->cellInfo; }
  // Sets a live cell as play would, marking its parcel, and redraws it.
  void Set(int x, int y, CellInfo::CellTypes type,
           CellInfo::CellSubTypes sub = CellInfo::CellSubTypes::None) {
    Cell* c = At(x, y);
    c->cellInfo->SetCellType(type, true);
    c->cellInfo->SetCellSubType(sub, true);
    c->cellInfo->SetHealth(0.0f, true);
    c->cellInfo->SetRevealed(true, true);
    c->SetCellInfo(c->cellInfo, x, y);
  }

  std::unique_ptr<FileSystem> files;
  std::unique_ptr<SettingsStore> settings;
  std::unique_ptr<Random> random;
  std::unique_ptr<engine::Scene> scene;
  US* us = nullptr;
  Pooler* pool = nullptr;
  ParcelMngr* mngr = nullptr;
  GameMngr* game = nullptr;
  engine::SceneObject* camGo = nullptr;
};

// Log lines captured while alive.
struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    Log::SetSink([this](Log::Level, std::string_view line) { lines.emplace_back(line); });
  }
  ~LogCapture() { Log::SetSink({}); }
  int Count(std::string_view text) const {
    int n = 0;
    for (const auto& l : lines) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
};

// Files of the data directory whose names start with prefix.
inline std::vector<std::string> FilesStarting(const FileSystem& files, std::string_view prefix) {
  return files.ListFileNames(prefix, ".txt");
}

}  // namespace underdig::testing
