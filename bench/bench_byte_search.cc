// Speed of the text layer's byte scans on a piece of 1 MiB that the scan
// must cross whole (the worst case of a long blank line), against the C
// library's scans of one byte and a plain loop:
// - the last line feed: findLastAnyOf against glibc's memrchr and a loop;
// - the blanks that end a piece: findLastNoneOf against a loop over eight
//   bytes at a time;
// - the first byte that is no blank: findNoneOf against memchr (one byte
//   only, so a bound rather than a rival);
// - the carriage returns of a piece: countOf against a loop.
// Bytes per second are reported; the piece stays in the cache.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "textio/byte_search.h"

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;

// Blanks, tabs and carriage returns, with `first` as the first byte.
std::string blankPiece(char first) {
  std::string piece(kPiece, ' ');
  for (std::size_t i = 0; i < kPiece; i += 7) piece[i] = (i % 3 == 0) ? '\r' : '\t';
  piece[0] = first;
  return piece;
}

template <typename Scan>
void run(benchmark::State& state, const std::string& piece, Scan scan) {
  const char* p = piece.data();
  const char* e = p + piece.size();
  for (auto _ : state) {
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(scan(p, e));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(piece.size()));
}

void LastLineFeed_FindLastAnyOf(benchmark::State& state) {
  run(state, blankPiece('\n'), bocal::findLastAnyOf<'\n'>);
}
BENCHMARK(LastLineFeed_FindLastAnyOf);

void LastLineFeed_Memrchr(benchmark::State& state) {
  run(state, blankPiece('\n'), [](const char* p, const char* e) {
    return static_cast<const char*>(::memrchr(p, '\n', static_cast<std::size_t>(e - p)));
  });
}
BENCHMARK(LastLineFeed_Memrchr);

void LastLineFeed_Loop(benchmark::State& state) {
  run(state, blankPiece('\n'), [](const char* p, const char* e) -> const char* {
    for (const char* q = e; q != p;) {
      if (*--q == '\n') return q;
    }
    return nullptr;
  });
}
BENCHMARK(LastLineFeed_Loop);

const std::string& spaces() {
  static const std::string piece = "x" + std::string(kPiece - 1, ' ');
  return piece;
}

void TrailingBlanks_FindLastNoneOf(benchmark::State& state) {
  run(state, spaces(), bocal::findLastNoneOf<' '>);
}
BENCHMARK(TrailingBlanks_FindLastNoneOf);

void TrailingBlanks_EightAtATime(benchmark::State& state) {
  run(state, spaces(), [](const char* p, const char* e) {
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020;
    while (e - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, e - 8, 8);
      if (word != kEightBlanks) break;
      e -= 8;
    }
    while (e != p && e[-1] == ' ') --e;
    return e;
  });
}
BENCHMARK(TrailingBlanks_EightAtATime);

void FirstNonBlank_FindNoneOf(benchmark::State& state) {
  std::string piece = blankPiece(' ');
  piece.back() = 'x';
  run(state, piece, bocal::findNoneOf<' ', '\t', '\r'>);
}
BENCHMARK(FirstNonBlank_FindNoneOf);

void FirstOfOneByte_Memchr(benchmark::State& state) {
  std::string piece = blankPiece(' ');
  piece.back() = 'x';
  run(state, piece, [](const char* p, const char* e) {
    return std::memchr(p, 'x', static_cast<std::size_t>(e - p));
  });
}
BENCHMARK(FirstOfOneByte_Memchr);

void CarriageReturns_CountOf(benchmark::State& state) {
  run(state, blankPiece('\r'), bocal::countOf<'\r'>);
}
BENCHMARK(CarriageReturns_CountOf);

void CarriageReturns_Loop(benchmark::State& state) {
  run(state, blankPiece('\r'), [](const char* p, const char* e) {
    std::uint64_t count = 0;
    for (; p < e; ++p) count += *p == '\r';
    return count;
  });
}
BENCHMARK(CarriageReturns_Loop);

}  // namespace

BENCHMARK_MAIN();
