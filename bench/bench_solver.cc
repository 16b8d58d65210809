// The five stages of the correction solver on the worked example, in the
// portable wide value the program uses and, for scale, in plain binary64
// arithmetic. A whole run lasts hundreds of microseconds, most of it process
// start-up (bench/whole_run.sh); this shows what the solver's share is.

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>

#include "solver/correction_solver.h"
#include "solver/correction_stages.h"

namespace {

bocal::BocalValues workedExample() {
  bocal::BocalValues v;
  const float sdd0[] = {48.5f, 44.25f, 39.75f, 52.0f, 45.5f, 41.25f};
  const float sddL[] = {6.25f, 8.5f, 11.75f, 5.5f, 7.75f, 10.25f};
  const float sdl[] = {-4.75f, -4.5f, -4.25f, -5.5f, -5.0f, -4.5f};
  const std::uint32_t dev[] = {0xC0800000, 0x41300000, 0x40C9999A,
                               0xC0DCCCCD, 0xBFB33333, 0x4109999A};
  for (int i = 0; i < bocal::kNoteCount; ++i) {
    v.sdd0[i] = sdd0[i];
    v.sddL[i] = sddL[i];
    v.sdl[i] = sdl[i];
    v.dev[i] = std::bit_cast<float>(dev[i]);
  }
  v.d0 = 4.25f;
  v.dL = 9.5f;
  v.l = 120.0f;
  return v;
}

template <typename Wide>
void allStages(benchmark::State& state) {
  const bocal::BocalValues inputs = workedExample();
  for (auto _ : state) {
    bocal::BocalValues v = inputs;
    benchmark::DoNotOptimize(v);
    bocal::BasicCorrectionSolver<Wide> solver(v);
    solver.accumulate();
    solver.eliminate();
    solver.solve();
    solver.applyCorrections();
    solver.predict();
    benchmark::DoNotOptimize(v);
  }
}

BENCHMARK(allStages<bocal::WideValue>)->Name("solver/wide value");
BENCHMARK(allStages<double>)->Name("solver/binary64");

}  // namespace

BENCHMARK_MAIN();
