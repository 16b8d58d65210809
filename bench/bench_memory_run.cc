// Whole runs of the program in one process, on the memory platform: the
// worked example, a run that ends in a report of a typed line, and a run
// whose table is missing. The rate is whole runs per second (items per
// second), start-up to exit, with nothing of the process's start in it.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/memory_run.h"

namespace {

namespace memory = bocal::platform::memory;

std::string sourceFile(const char* relative) {
  std::ifstream in(std::string(BOCAL_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

memory::Setup workedExample() {
  memory::Setup setup;
  setup.files["quenvartis.dat"] = sourceFile("tests/fixtures/worked_example.dat");
  setup.keyboard = sourceFile("tests/fixtures/worked_example.in");
  return setup;
}

void run(benchmark::State& state, const memory::Setup& setup, int status) {
  for (auto _ : state) {
    const memory::Result result = bocal::runInMemory(setup);
    if (result.status != status) {
      state.SkipWithError("the run ended with another status");
      break;
    }
    benchmark::DoNotOptimize(result.out.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void WorkedExample(benchmark::State& state) { run(state, workedExample(), 0); }

void InvalidCharacterTyped(benchmark::State& state) {
  memory::Setup setup = workedExample();
  setup.keyboard = "-4 11 6.3 -6.9 -1.4 8.6\n12.5mm\n";
  run(state, setup, 4);
}

void MissingTable(benchmark::State& state) { run(state, memory::Setup{}, 12); }

}  // namespace

BENCHMARK(WorkedExample)->UseRealTime();
BENCHMARK(InvalidCharacterTyped)->UseRealTime();
BENCHMARK(MissingTable)->UseRealTime();
BENCHMARK_MAIN();
