// Cost of one engine frame with a scene the size of the mine: a window of
// live cells, each with a few sprites, plus a menu-heavy UI. Also the pointer
// test the input manager asks every frame.
#include <benchmark/benchmark.h>

#include "platform/engine/camera.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/engine/ui.h"
#include "platform/headless/headless_host.h"

namespace {

using namespace underdig;
using namespace underdig::engine;

// Every sprite renderer keeps a pointer to this one object, so it must outlive the scenes;
// namespace scope gives it that lifetime.
const Sprite kCell{"cell", 0, 0, 0, 16, 16};
const char* const kCellLayers[] = {"CellBg", "CellEnv", "CellFr"};

// cells x cells live cells, 3 sprites each; panels menus of 20 controls each.
void Build(Scene& s, int cells, int panels) {
  SceneObject* cam = s.CreateObject("cam");
  // Rows run towards negative y, so the middle of the grid has a negative y: 16 cells put the
  // camera at (8, -8). The view size stays 8 whatever the grid size.
  cam->localPosition = {static_cast<float>(cells) / 2, -static_cast<float>(cells) / 2, -10};
  cam->AddComponent<Camera>()->orthographicSize = 8;
  SceneObject* world = s.CreateObject("world");
  for (int y = 0; y < cells; ++y) {
    SceneObject* line = s.CreateObject("line", world);
    // The row object carries y and its cells carry only x, so a cell's place comes from both
    // levels of the hierarchy.
    line->localPosition = {0, -static_cast<float>(y), 0};
    for (int x = 0; x < cells; ++x) {
      SceneObject* cell = s.CreateObject("cell", line);
      cell->localPosition = {static_cast<float>(x), 0, 0};
      for (const char* layer : kCellLayers) {
        SceneObject* part = s.CreateObject("part", cell);
        auto* sr = part->AddComponent<SpriteRenderer>();
        sr->sprite = &kCell;
        sr->sortingLayerName = layer;
      }
    }
  }
  // With 12 panels this makes 240 buttons, of which only the first panel's 20 are under an active
  // parent.
  for (int p = 0; p < panels; ++p) {
    SceneObject* panel = s.CreateObject("panel");
    panel->SetActive(p == 0);  // one menu shown, the rest hidden
    auto* r = panel->AddComponent<UiRect>();
    r->center = {640, 360};
    r->size = {1280, 720};
    panel->AddComponent<UiImage>();
    for (int i = 0; i < 20; ++i) {
      SceneObject* btn = s.CreateObject("btn", panel);
      auto* br = btn->AddComponent<UiRect>();
      // Centres run from -300 to 270 in steps of 30; at 25 wide, neighbours stay 5 apart and never
      // overlap.
      br->center = {static_cast<float>(i * 30 - 300), 0};
      br->size = {25, 25};
      btn->AddComponent<UiImage>();
      btn->AddComponent<UiButton>();
      btn->AddComponent<UiText>()->text = "Label";
    }
  }
}

void BM_EngineFrame(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  SceneManager::RegisterScene("Bench", [cells](Scene& s) { Build(s, cells, 12); });
  HeadlessHost host(1280, 720);
  host.LoadScene("Bench");
  // One frame runs before the timed loop, so first-frame work stays out of the figures.
  host.Step();
  for (auto _ : state) {
    host.Step();
    benchmark::DoNotOptimize(host.Frame().commands.size());
  }
  state.counters["draws"] = static_cast<double>(host.Frame().commands.size());
  // Counts the sprites built, not those drawn: 48 cells a side give 6912. Compare it with "draws",
  // taken from the last frame.
  state.counters["sprites"] = cells * cells * 3;
}
BENCHMARK(BM_EngineFrame)->Arg(16)->Arg(48)->Arg(96)->Unit(benchmark::kMicrosecond);

void BM_PointerOverUi(benchmark::State& state) {
  SceneManager::RegisterScene("Bench", [](Scene& s) { Build(s, 48, 12); });
  HeadlessHost host(1280, 720);
  host.LoadScene("Bench");
  host.Step();
  // No frame is stepped in the loop, so each call tests the same scene. The shown panel spans 0 to
  // 1280 by 0 to 720, which contains this point.
  for (auto _ : state) benchmark::DoNotOptimize(IsPointerOverUi({100, 100}));
}
BENCHMARK(BM_PointerOverUi)->Unit(benchmark::kMicrosecond);

}  // namespace
