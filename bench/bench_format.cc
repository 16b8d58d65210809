// Numeric fields against the C library and the standard library on the same
// stored values: bocal dimensions in mm, deviations in cents, corrections,
// and small and large magnitudes.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "textio/numeric_field.h"

namespace {

// The seed is fixed, so each run of the benchmark formats the same 3000 values: 1000 + 1000 + 500
// + 250 + 250.
std::vector<float> representativeValues() {
  std::vector<float> values;
  values.reserve(3000);
  std::uint32_t state = 12345;
  auto uniform = [&state] {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, so the quotient stays below 1; converting all 32 bits
    // could round up to 1.
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 1000; ++i) values.push_back(2.0f + 30.0f * uniform());  // dimensions, mm
  for (int i = 0; i < 1000; ++i)
    values.push_back(-50.0f + 100.0f * uniform());                    // deviations, cents
  for (int i = 0; i < 500; ++i) values.push_back(-0.5f + uniform());  // corrections, mm
  for (int i = 0; i < 250; ++i) values.push_back(1e-6f * (1.0f + 999.0f * uniform()));  // small
  // The largest, about 10001000, fills all 12 columns as 10001000.000.
  for (int i = 0; i < 250; ++i) values.push_back(1e3f + 1e7f * uniform());              // large
  return values;
}

// Built once, on the first call, and shared, so all five formatters get identical input.
const std::vector<float>& values() {
  static const std::vector<float> kValues = representativeValues();
  return kValues;
}

// One iteration formats the whole list, so the rate counts single numbers, not passes.
template <typename Format>
void run(benchmark::State& state, Format format) {
  char field[64];
  for (auto _ : state) {
    for (const float value : values()) {
      format(value, field);
      // Together these make the compiler treat the field as read, so the writes can't be dropped.
      benchmark::DoNotOptimize(field);
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values().size()));
}

void FormatFixed_12_3(benchmark::State& state) {
  run(state, [](float v, char* out) { bocal::formatFixed(v, 12, 3, out); });
}
void FormatExp_12_4(benchmark::State& state) {
  run(state, [](float v, char* out) { bocal::formatExp(v, 12, 4, out); });
}
void Snprintf_12_3f(benchmark::State& state) {
  run(state,
      [](float v, char* out) { (void)std::snprintf(out, 64, "%12.3f", static_cast<double>(v)); });
}
void Snprintf_12_4E(benchmark::State& state) {
  run(state,
      [](float v, char* out) { (void)std::snprintf(out, 64, "%12.4E", static_cast<double>(v)); });
}
// to_chars neither pads to width 12 nor adds a terminating null, so it does less work than the
// snprintf cases.
void ToChars_Fixed3(benchmark::State& state) {
  run(state,
      [](float v, char* out) { std::to_chars(out, out + 64, v, std::chars_format::fixed, 3); });
}

BENCHMARK(FormatFixed_12_3);
BENCHMARK(FormatExp_12_4);
BENCHMARK(Snprintf_12_3f);
BENCHMARK(Snprintf_12_4E);
BENCHMARK(ToChars_Fixed3);

}  // namespace

BENCHMARK_MAIN();
