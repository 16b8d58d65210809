// What is kept of a pipe's line for a report: the first bytes in memory, the
// rest in a temporary file, long runs of blanks as their lengths only. The
// line comes back whole from any offset, through reads or offered where it
// lies in the file; when no file can be had, what was kept before is given.
#include "channels/kept_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/input_test_support.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/split_mix.h"
#include "tests/support/test_platform.h"

namespace bocal {
namespace {

constexpr std::uint64_t kLineBegin = 1000;  // the line's offset in the channel

struct KeepCase {
  std::string what;
  std::vector<std::string> pieces;  // the line as it passes
  std::size_t inMemory;
  KeptLine::Runs runs;
  std::uint64_t inFile;  // bytes of the line that reach the file
  std::size_t known;     // bytes known when no file can be had
};

std::string joined(const std::vector<std::string>& pieces) {
  std::string line;
  for (const std::string& piece : pieces) line += piece;
  return line;
}

std::string blanks(std::size_t count) { return std::string(count, ' '); }

// The parts one after the other (built with append: GCC 12 warns wrongly of
// overlapping copies in chains of operator+ on temporaries).
std::string text(std::initializer_list<std::string> parts) {
  std::string whole;
  for (const std::string& part : parts) whole.append(part);
  return whole;
}

const std::vector<KeepCase>& keepCases() {
  static const std::vector<KeepCase> cases = {
      {"blanks only after the head, a run across pieces",
       {text({"ab", blanks(10)}), blanks(10), blanks(3)},
       2,
       {8, 10},
       0,
       2 + 10 + 10 + 3},
      {"runs between words, short ones in the file",
       {text({"ab", blanks(12), "cd", blanks(3), "ef", blanks(9)}), "  g",
        text({blanks(20), "\t", blanks(8)})},
       2,
       {8, 10},
       7 + 1 + 1,
       2 + 12},
      {"a run that does not reach the shortest goes to the file",
       {text({"ab", blanks(7), "c"}), blanks(7)},
       2,
       {8, 10},
       7 + 1 + 7,
       2},
      {"beyond the most runs, blanks go to the file",
       {"ab", text({"x", blanks(8)}), text({"y", blanks(9)}), text({"z", blanks(10)}), "w"},
       2,
       {8, 2},
       1 + 1 + 1 + 10 + 1,
       2},
      {"everything in memory", {text({"ab", blanks(30), "c"})}, 64, {8, 10}, 0, 33},
  };
  return cases;
}

// A new line of the case's pieces, kept as they pass.
void keepLine(KeptLine& kept, const KeepCase& c) {
  kept.restart(kLineBegin);
  for (const std::string& piece : c.pieces) kept.keep(piece);
}

// The kept line of `length` bytes copied into `copy` as a report copies it:
// offered where it lies in the file, the rest read `readSize()` bytes at a
// time.
void copyBack(KeptLine& kept, std::uint64_t length, const std::function<std::size_t()>& readSize,
              testing::StringPieces& copy) {
  for (std::uint64_t at = 0; at < length;) {
    if (const std::uint64_t taken = kept.offerAgain(kLineBegin + at, length - at, copy)) {
      at += taken;
      continue;
    }
    std::string piece(readSize(), '#');
    const std::size_t count = kept.readAgain(kLineBegin + at, piece.data(), piece.size());
    if (count == 0) {
      ADD_FAILURE() << "nothing given at " << at;
      return;
    }
    copy.take(std::string_view(piece).substr(0, count));
    at += count;
  }
}

TEST(KeptLine, GivesTheLineBackFromAnyOffset) {
  const testing::ScratchDirectory temporary;
  const testing::TemporaryDirectoryOverride directory(temporary.path());
  for (const KeepCase& c : keepCases()) {
    SCOPED_TRACE(c.what);
    const std::string line = joined(c.pieces);
    KeptLine kept(c.inMemory, c.runs);
    keepLine(kept, c);

    // Read in pieces of every size from every offset.
    for (std::size_t size : {std::size_t{1}, std::size_t{5}, line.size() + 3}) {
      for (std::size_t from = 0; from <= line.size(); ++from) {
        std::string got(size, '#');
        const std::size_t count = kept.readAgain(kLineBegin + from, got.data(), size);
        ASSERT_EQ(got.substr(0, count), line.substr(from, size))
            << "from " << from << ", " << size << " at a time";
      }
    }
    // Offered where it lies in the file, the rest read, as a report copies it.
    testing::StringPieces copy(testing::readKept);
    copyBack(
        kept, line.size(), [] { return std::size_t{1}; }, copy);
    EXPECT_EQ(copy.text, line);
    EXPECT_EQ(copy.keptInFile, c.inFile);
    // Nothing before the line, nothing after it.
    char byte = 0;
    EXPECT_EQ(kept.readAgain(kLineBegin - 1, &byte, 1), 0u);
    EXPECT_EQ(kept.readAgain(kLineBegin + line.size(), &byte, 1), 0u);
  }
}

// Lines of random words and runs of blanks, passing in random pieces, kept
// under random limits: whatever is kept where, the line comes back whole.
TEST(KeptLine, RandomLinesComeBackWhole) {
  const testing::ScratchDirectory temporary;
  const testing::TemporaryDirectoryOverride directory(temporary.path());
  testing::SplitMix random{12345};
  for (int round = 0; round < 300; ++round) {
    std::string line;
    while (line.size() < static_cast<std::size_t>(random.in(0, 400))) {
      switch (random.in(0, 3)) {
        case 0:
          line += blanks(static_cast<std::size_t>(random.in(1, 60)));
          break;
        case 1:
          line += std::string(static_cast<std::size_t>(random.in(1, 5)), 'w');
          break;
        case 2:
          line += '\t';
          break;
        default:
          line += ' ';
      }
    }
    const KeptLine::Runs runs{static_cast<std::uint64_t>(random.in(1, 20)),
                              static_cast<std::size_t>(random.in(0, 5))};
    KeptLine kept(static_cast<std::size_t>(random.in(0, 30)), runs);
    kept.restart(kLineBegin);
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t piece =
          std::min(line.size() - at, static_cast<std::size_t>(random.in(1, 80)));
      kept.keep(std::string_view(line).substr(at, piece));
      at += piece;
    }
    SCOPED_TRACE("round " + std::to_string(round) + ", line \"" + line + "\"");
    std::string got(line.size() + 1, '#');
    ASSERT_EQ(kept.readAgain(kLineBegin, got.data(), got.size()), line.size());
    ASSERT_EQ(got.substr(0, line.size()), line);
    testing::StringPieces copy(testing::readKept);
    copyBack(
        kept, line.size(), [&random] { return static_cast<std::size_t>(random.in(1, 40)); }, copy);
    ASSERT_EQ(copy.text, line);
  }
}

// Without a temporary directory the line is known as far as memory and runs
// keep it: whole when nothing had to reach the file, else up to the first
// bytes that had to.
TEST(KeptLine, WithoutAFileGivesWhatWasKeptBefore) {
  const testing::ScratchDirectory temporary;
  const testing::TemporaryDirectoryOverride directory(temporary.path() + "/missing");
  for (const KeepCase& c : keepCases()) {
    SCOPED_TRACE(c.what);
    const std::string line = joined(c.pieces);
    KeptLine kept(c.inMemory, c.runs);
    keepLine(kept, c);
    std::string got(line.size(), '#');
    const std::size_t count = kept.readAgain(kLineBegin, got.data(), got.size());
    EXPECT_EQ(count, c.known);
    EXPECT_EQ(got.substr(0, count), line.substr(0, count));
  }
}

// A new line forgets the last one, its runs included.
TEST(KeptLine, ANewLineStartsEmpty) {
  const testing::ScratchDirectory temporary;
  const testing::TemporaryDirectoryOverride directory(temporary.path());
  KeptLine kept(2, {8, 10});
  kept.restart(0);
  kept.keep(text({"ab", blanks(100), "cd"}));
  kept.restart(500);
  kept.keep(text({"ef", blanks(3), "gh"}));
  std::string got(20, '#');
  const std::size_t count = kept.readAgain(500, got.data(), got.size());
  EXPECT_EQ(got.substr(0, count), "ef   gh");
  EXPECT_EQ(kept.readAgain(0, got.data(), got.size()), 0u);
}

}  // namespace
}  // namespace bocal
