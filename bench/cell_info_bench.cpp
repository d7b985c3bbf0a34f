// Cost of generating one new cell, the inner step of loading an unseen parcel.
#include <benchmark/benchmark.h>

#include "platform/random.h"
#include "platform/services.h"
#include "world/cell_info.h"
#include "world/parcel.h"

namespace underdig {
namespace {

// Walks a 10 x 10 block per 100 iterations, starting at row `top`, as a parcel load does.
void GenerateCells(benchmark::State& state, int top, bool withParcel) {
  Random rnd(7);
  Services::random = &rnd;
  Parcel parcel;
  Parcel* owner = withParcel ? &parcel : nullptr;
  int i = 0;
  for (auto _ : state) {
    const int x = i % 10 - 5;
    const int y = top - (i / 10) % 10;
    CellInfo ci = CellInfo::GetRandomCell(x + 40, y, owner);
    benchmark::DoNotOptimize(ci);
    ++i;
  }
  Services::random = nullptr;
  state.SetItemsProcessed(state.iterations());
}

void BM_GetRandomCellShallow(benchmark::State& s) { GenerateCells(s, -1, true); }
void BM_GetRandomCellDeep(benchmark::State& s) { GenerateCells(s, -500, true); }
void BM_GetRandomCellNoParcel(benchmark::State& s) { GenerateCells(s, -1, false); }

BENCHMARK(BM_GetRandomCellShallow);
BENCHMARK(BM_GetRandomCellDeep);
BENCHMARK(BM_GetRandomCellNoParcel);

}  // namespace
}  // namespace underdig
