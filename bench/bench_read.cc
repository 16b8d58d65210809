// Speed of the free-form input.
//
// Conversion: convertRealToken against strtof and std::from_chars<float> on
// the same tokens.
// Lines: a read operation that first passes over 1 GiB of blank lines, one
// that first passes over one blank line of 1 GiB, one that looks through
// 1 GiB of blanks inside its line, and one that throws
// away a 1 GiB rest of its line, all through the descriptor line source; `wc -l` on the same files
// is measured beside them. The files are written under the temporary directory on first use and
// removed at the end. Each line benchmark reports the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "channels/stream_line_source.h"
#include "platform/platform.h"
#include "report/error_report.h"
#include "textio/free_form_reader.h"
#include "textio/real_token.h"

namespace {

// --- Conversion -----------------------------------------------------------------

// Tokens as a table file or a user writes them, and as "%.8e" writes reals:
// only forms that all three converters read alike.
const std::vector<std::string>& tokens() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> t = {"1.5", "12.25", "-0.0625", "3",      "27.5",
                                  "0.1", "-4.75", "100",     "2.5e-3", "6.02e23"};
    std::mt19937 random(2024);
    std::uniform_int_distribution<std::uint32_t> exponent(100, 154);  // about 1e-8 to 1e8
    std::uniform_int_distribution<std::uint32_t> fraction(0, 0x7FFFFF);
    std::uniform_int_distribution<std::uint32_t> sign(0, 1);
    char text[32];
    while (t.size() < 4096) {
      const std::uint32_t bits = (sign(random) << 31) | (exponent(random) << 23) | fraction(random);
      (void)std::snprintf(text, sizeof text, "%.8e",
                          static_cast<double>(std::bit_cast<float>(bits)));
      t.emplace_back(text);
      (void)std::snprintf(text, sizeof text, "%.4f",
                          static_cast<double>(std::bit_cast<float>(bits)));
      t.emplace_back(text);
    }
    return t;
  }();
  return list;
}

void ConvertRealToken(benchmark::State& state) {
  const auto& list = tokens();
  for (auto _ : state) {
    for (const std::string& token : list)
      benchmark::DoNotOptimize(bocal::convertRealToken(token).value);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(ConvertRealToken);

void Strtof(benchmark::State& state) {
  const auto& list = tokens();
  for (auto _ : state) {
    for (const std::string& token : list)
      benchmark::DoNotOptimize(std::strtof(token.c_str(), nullptr));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(Strtof);

void FromChars(benchmark::State& state) {
  const auto& list = tokens();
  for (auto _ : state) {
    for (const std::string& token : list) {
      float value = 0;
      std::from_chars(token.data(), token.data() + token.size(), value);
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(FromChars);

// --- Lines ----------------------------------------------------------------------

constexpr std::size_t kGiB = std::size_t{1} << 30;

std::string& scratchDirectory() {
  static std::string dir;
  return dir;
}

std::vector<std::string>& createdFiles() {
  static std::vector<std::string> files;
  return files;
}

// Writes `lead`, then `fill` repeated up to `total` bytes, then `trail`.
std::string writeFile(const char* name, const std::string& lead, const std::string& fill,
                      std::size_t total, const std::string& trail) {
  if (scratchDirectory().empty()) {
    char pattern[] = "/tmp/bocal_bench_read_XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    scratchDirectory() = pattern;
  }
  std::string path = scratchDirectory() + "/" + name;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) std::abort();
  std::string block;
  while (block.size() < (std::size_t{1} << 20)) block += fill;
  block.resize((std::size_t{1} << 20) / fill.size() * fill.size());
  // A short file would make the timings meaningless.
  const auto put = [out](const std::string& bytes, std::size_t n) {
    if (std::fwrite(bytes.data(), 1, n, out) != n) std::abort();
  };
  put(lead, lead.size());
  std::size_t written = 0;
  while (written < total) {
    const std::size_t n = std::min(block.size(), total - written);
    put(block, n);
    written += n;
  }
  put(trail, trail.size());
  if (std::fclose(out) != 0) std::abort();
  createdFiles().push_back(path);
  return path;
}

// 1 GiB of lines of 79 blanks (a tab among them), then a line of six values.
const std::string& blankLinesFile() {
  static const std::string path =
      writeFile("blank_lines.txt", "", std::string(40, ' ') + "\t" + std::string(38, ' ') + "\n",
                kGiB, "1 2 3 4 5 6\n");
  return path;
}

// "1 2 3", 1 GiB of blanks with a tab among them, then "4 5 6", all on one
// line: the reader looks through the whole line.
const std::string& blanksInsideFile() {
  static const std::string path =
      writeFile("blanks_inside.txt", "1 2 3", std::string(63, ' ') + "\t", kGiB, "4 5 6\n");
  return path;
}

// A blank line of 1 GiB (blanks, a tab among them), then a line of six
// values: every piece is passed over, then searched back for a line feed.
const std::string& longBlankLineFile() {
  static const std::string path =
      writeFile("long_blank_line.txt", "\n", std::string(63, ' ') + "\t", kGiB, "\n1 2 3 4 5 6\n");
  return path;
}

// A line of six values with a 1 GiB rest, then a line of six more.
const std::string& longTailFile() {
  static const std::string path =
      writeFile("long_tail.txt", "1 2 3 4 5 6 ", "x", kGiB, "\n7 8 9 10 11 12\n");
  return path;
}

class AbortingSink final : public bocal::ErrorSink {
 public:
  [[noreturn]] void raise(const bocal::ErrorReport& report) override {
    (void)std::fprintf(stderr, "unexpected message %d\n", bocal::messageNumber(report.message));
    std::abort();
  }
};

double peakMemoryMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

// Read operations of six values each through the descriptor source; the
// values must come out as `expected` gives them.
void readSixes(benchmark::State& state, const std::string& path,
               const std::vector<std::vector<float>>& expected) {
  AbortingSink sink;
  for (auto _ : state) {
    const bocal::platform::Handle file = bocal::platform::openForReading(path.c_str()).handle;
    if (file == bocal::platform::Handle::None) std::abort();
    bocal::StreamLineSource source([&] { return file; }, 7, sink);
    bocal::FreeFormReader reader(source, 7, sink);
    for (const auto& want : expected) {
      float targets[6] = {};
      reader.readReals(targets);
      const auto sameBits = [](float a, float b) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
      };
      if (!std::equal(std::begin(targets), std::end(targets), want.begin(), want.end(), sameBits)) {
        state.SkipWithError("wrong values");
        break;
      }
    }
    bocal::platform::close(file);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kGiB));
  state.counters["peak_MiB"] = peakMemoryMiB();
}

void SkipBlankLines(benchmark::State& state) {
  readSixes(state, blankLinesFile(), {{1, 2, 3, 4, 5, 6}});
}
BENCHMARK(SkipBlankLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void SkipALongBlankLine(benchmark::State& state) {
  readSixes(state, longBlankLineFile(), {{1, 2, 3, 4, 5, 6}});
}
BENCHMARK(SkipALongBlankLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BlanksInsideALine(benchmark::State& state) {
  readSixes(state, blanksInsideFile(), {{1, 2, 3, 4, 5, 6}});
}
BENCHMARK(BlanksInsideALine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void DiscardLongTail(benchmark::State& state) {
  readSixes(state, longTailFile(), {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
}
BENCHMARK(DiscardLongTail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The yardstick: counting the lines of the same file.
void WcLines(benchmark::State& state, const std::string& (*file)()) {
  const std::string command = "wc -l < " + file() + " > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("wc failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kGiB));
}
BENCHMARK_CAPTURE(WcLines, blank_lines, blankLinesFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(WcLines, long_blank_line, longBlankLineFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(WcLines, blanks_inside, blanksInsideFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(WcLines, long_tail, longTailFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const std::string& path : createdFiles()) (void)std::remove(path.c_str());
  if (!scratchDirectory().empty()) ::rmdir(scratchDirectory().c_str());
  return 0;
}
