#include <benchmark/benchmark.h>

#include "scenes/art.h"
#include "scenes/sounds.h"

namespace {

void BM_BuildAtlas(benchmark::State& state) {
  for (auto _ : state) {
    underdig::Art art;
    benchmark::DoNotOptimize(art.Pages().data());
  }
}
BENCHMARK(BM_BuildAtlas)->Unit(benchmark::kMillisecond);

// Every clip: the engine hum, the warning and all music tracks.
void BM_SynthesiseSounds(benchmark::State& state) {
  for (auto _ : state) {
    underdig::Sounds sounds;
    benchmark::DoNotOptimize(sounds.Music().data());
  }
}
BENCHMARK(BM_SynthesiseSounds)->Unit(benchmark::kMillisecond);

}  // namespace
