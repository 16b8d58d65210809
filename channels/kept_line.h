// The current line of a channel whose bytes cannot be read twice (a pipe, a
// console), kept so that a report can show it whole: its first bytes in
// memory, up to a fixed limit, and the rest in a temporary file of the
// platform (in the temporary directory, unreachable by name where the
// system allows it, and gone when closed), made
// when a line first needs it. A later line that needs one gets a fresh file,
// so that the disk holds no more than the longest line being kept.
//
// A long line is mostly blanks, as a rule (padding, or a record pasted far
// to the right): a long run of blanks in the rest of the line is kept as its
// length only, and never reaches the file.
//
// When the file cannot be made or written (no space), keeping stops there:
// the line is then known only up to that byte, and a report shows that much.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "report/error_report.h"

namespace bocal {

class KeptLine {
 public:
  // How runs of blanks are kept: a run of at least `shortestRun` blanks
  // becomes a length, as long as fewer than `mostRuns` have been so far on
  // the line; the rest go to the file like any other bytes.
  struct Runs {
    std::uint64_t shortestRun = 4096;
    std::size_t mostRuns = 4096;
  };

  explicit KeptLine(std::size_t inMemory) : KeptLine(inMemory, Runs{}) {}
  KeptLine(std::size_t inMemory, Runs runs) : inMemory_(inMemory), limits_(runs) {}
  ~KeptLine();
  KeptLine(const KeptLine&) = delete;
  KeptLine& operator=(const KeptLine&) = delete;

  // A new line begins at byte `offset` of the channel; the last one is
  // forgotten.
  void restart(std::uint64_t offset);

  // The next bytes of the line.
  void keep(std::string_view bytes);

  // Bytes [offset, offset + size) of the channel, as far as they are kept;
  // returns how many were given.
  std::size_t readAgain(std::uint64_t offset, char* buffer, std::size_t size);

  // Offers bytes [offset, offset + size) of the channel to `sink` where they
  // lie in the file (PieceSink::takeKept); returns how many it took, 0 for
  // bytes kept in memory, kept as a run, or not kept at all.
  std::uint64_t offerAgain(std::uint64_t offset, std::uint64_t size, PieceSink& sink);

 private:
  // A run of blanks of the rest of the line (what follows head_).
  struct BlankRun {
    std::uint64_t at;  // its first blank, counted in the rest
    std::uint64_t length;
    std::uint64_t blanksBefore;  // blanks in the runs before it
  };
  // Where position `at` of the rest lies: in a run (`run` set), or in the
  // file at `fileAt`; either way up to `end` (the next run or the rest's end).
  struct Place {
    const BlankRun* run = nullptr;
    std::uint64_t fileAt = 0;
    std::uint64_t end = 0;
  };

  void keepBlanks(std::uint64_t count);
  bool keepInFile(std::string_view bytes);
  Place placeOf(std::uint64_t at) const;

  std::size_t inMemory_;
  Runs limits_;
  std::uint64_t lineBegin_ = 0;
  std::string head_;                                // the line's first bytes
  platform::Handle file_ = platform::Handle::None;  // the rest but its runs, in order
  std::uint64_t rest_ = 0;                          // bytes of the line kept after head_
  std::uint64_t inFile_ = 0;                        // of them, in the file
  std::vector<BlankRun> runs_;                      // of them, in runs, in order
  bool stopped_ = false;                            // the file could not take more of this line
};

}  // namespace bocal
