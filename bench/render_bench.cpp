// One drawn frame on the software renderer: a screen full of cells in three
// layers (background, environment, front) plus 40 UI texts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/render_list.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/engine/ui.h"
#include "platform/input.h"
#include "platform/sdl/frame_painter.h"
#include "platform/sdl/offscreen_renderer.h"
#include "platform/sdl/text_cache.h"
#include "scenes/art.h"

namespace {

using namespace underdig;

// A 256x256 atlas page of 16x16 tiles in assorted colours, with some
// transparent pixels so blending is exercised as real cell art would.
struct Atlas {
  engine::Image page{256, 256, 0};
  std::vector<engine::Sprite> tiles;
  Atlas() {
    for (int ty = 0; ty < 16; ++ty)
      for (int tx = 0; tx < 16; ++tx) {
        for (int y = 0; y < 16; ++y)
          for (int x = 0; x < 16; ++x) {
            const std::uint32_t r = (tx * 16 + x) & 0xff, g = (ty * 16 + y) & 0xff, b = (x * y) & 0xff;
            const std::uint32_t a = ((x + y + tx) % 7 == 0) ? 0 : 255;
            page.At(tx * 16 + x, ty * 16 + y) = r << 24 | g << 16 | b << 8 | a;
          }
        tiles.push_back(engine::Sprite{"t", 0, tx * 16, ty * 16, 16, 16});
      }
  }
};

// Which atlas the cells come from: the synthetic page above, where every
// tile has transparent pixels, or the game's own, dressed as the cell view
// dresses a mine (opaque ground, cracks on some cells, items on a few).
enum AtlasKind { kSynthetic = 0, kGame = 1 };

struct Frame {
  Atlas atlas;
  engine::Scene scene{"RenderBench"};
  std::vector<engine::UiText*> texts;
  engine::RenderList list;
  int commands = 0;

  const std::vector<engine::Image>& Pages(int kind) const {
    return kind == kGame ? Art::Shared().Pages() : pagesOfSynthetic;
  }
  std::vector<engine::Image> pagesOfSynthetic{atlas.page};

  // The picture of layer 0 (ground), 1 (cracks) or 2 (items) for the n-th
  // cell; nullptr leaves that layer empty, as the game does.
  static const engine::Sprite* GamePicture(int layer, int n) {
    const Art& art = Art::Shared();
    const Art::BandLooks& band = art.Bands()[static_cast<size_t>(n / 7) % art.Bands().size()];
    const int pick = (n * 2654435761u) >> 24 & 0xff;
    if (layer == 0) {
      if (pick < 150) return band.soil[pick % band.soil.size()];
      if (pick < 180) return band.decor[pick % band.decor.size()];
      if (pick < 200) return band.stone[pick % band.stone.size()];
      if (pick < 215) return band.minerals[pick % band.minerals.size()];
      if (pick < 235) return band.tunnel[pick % band.tunnel.size()];
      return band.unknown[pick % band.unknown.size()];
    }
    if (layer == 1) return pick % 8 == 0 ? art.Cracks()[pick % art.Cracks().size()] : nullptr;
    return pick % 10 == 3 ? art.SubItems()[pick % art.SubItems().size()] : nullptr;
  }

  Frame(int width, int height, int kind = kSynthetic) {
    Input::SetScreenSize(width, height);
    auto* cam = scene.CreateObject("Main Camera")->AddComponent<engine::Camera>();
    cam->orthographicSize = 5;  // the game's zoom: ten cells high
    const int halfW = static_cast<int>(5.0f * width / height) + 1;
    const char* layers[] = {"CellBg", "CellEnv", "CellFr"};
    int n = 0;
    for (int layer = 0; layer < 3; ++layer)
      for (int y = -6; y <= 6; ++y)
        for (int x = -halfW; x <= halfW; ++x, ++n) {
          const int cell = (y + 6) * (2 * halfW + 1) + (x + halfW);
          const engine::Sprite* picture =
              kind == kGame ? GamePicture(layer, cell) : &atlas.tiles[(n * 7) % atlas.tiles.size()];
          if (!picture) continue;
          auto* o = scene.CreateObject("cell");
          o->localPosition = {static_cast<float>(x), static_cast<float>(y), 0};
          auto* sr = o->AddComponent<engine::SpriteRenderer>();
          sr->sprite = picture;
          sr->sortingLayerName = layers[layer];
        }
    for (int i = 0; i < 40; ++i) {
      auto* o = scene.CreateObject("tx" + std::to_string(i));
      auto* rect = o->AddComponent<engine::UiRect>();
      rect->center = {80.0f + (i % 8) * 160, 60.0f + (i / 8) * 140};
      rect->size = {150, 40};
      auto* t = o->AddComponent<engine::UiText>();
      t->text = "Coins " + std::to_string(1000 * i + 7);
      t->fontSize = 24;
      texts.push_back(t);
    }
    list.Build(scene, width, height);
    commands = static_cast<int>(list.commands.size());
  }
};

void Report(benchmark::State& state, const Frame& f) {
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["commands"] = f.commands;
}

// The common case: texts change rarely, so they come from the cache. With
// shortcuts 0 the painter blends every picture and draws every layer, the
// way it did before opaque pictures were marked: the pixels are the same.
void BM_PaintFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const int kind = static_cast<int>(state.range(2));
  Frame f(w, h, kind);
  sdl::OffscreenRenderer target(w, h);
  target.UploadPages(f.Pages(kind));
  const bool shortcuts = state.range(3) != 0;
  target.Painter().SetOptions({shortcuts, shortcuts});
  for (auto _ : state) {
    target.Draw(f.list);
    benchmark::ClobberMemory();
  }
  Report(state, f);
  state.counters["hidden"] = static_cast<double>(target.Painter().LastHidden());
  state.counters["ofFrame"] = benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaintFrame)
    ->ArgNames({"w", "h", "atlas", "shortcuts"})
    ->ArgsProduct({{1280}, {720}, {kSynthetic, kGame}, {0, 1}})
    ->ArgsProduct({{1920}, {1080}, {kSynthetic, kGame}, {0, 1}})
    ->ArgsProduct({{3840}, {2160}, {kSynthetic, kGame}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The worst case: every text is new each frame and has to be rasterised.
void BM_PaintFrameAllTextsNew(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Frame f(w, h);
  sdl::OffscreenRenderer target(w, h);
  target.UploadPages(f.Pages(kSynthetic));
  long frame = 0;
  for (auto _ : state) {
    ++frame;
    int i = 0;
    for (auto& cmd : f.list.commands)
      if (cmd.kind == engine::DrawCommand::Kind::Text)
        cmd.text = std::to_string(frame) + " Coins " + std::to_string(i++);
    target.Draw(f.list);
  }
  Report(state, f);
}
BENCHMARK(BM_PaintFrameAllTextsNew)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// A zooming camera (the map view): every cell has a new pixel size each
// frame, so the software path scales every picture afresh.
void BM_PaintFrameZooming(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Frame f(w, h);
  sdl::OffscreenRenderer target(w, h);
  target.UploadPages(f.Pages(kSynthetic));
  auto* cam = engine::Camera::main;
  long frame = 0;
  for (auto _ : state) {
    cam->orthographicSize = 5.0f + static_cast<float>(frame++ % 200) * 0.01f;
    f.list.Build(f.scene, w, h);
    target.Draw(f.list);
  }
  Report(state, f);
}
BENCHMARK(BM_PaintFrameZooming)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// Building the list from the scene, the engine's share of the same frame.
void BM_BuildAndPaintFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Frame f(w, h);
  sdl::OffscreenRenderer target(w, h);
  target.UploadPages(f.Pages(kSynthetic));
  for (auto _ : state) {
    f.list.Build(f.scene, w, h);
    target.Draw(f.list);
  }
  Report(state, f);
}
BENCHMARK(BM_BuildAndPaintFrame)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace
