// The current line of a channel whose bytes cannot be read twice (a pipe, a
// console), kept so that a report can show it whole: its first bytes in
// memory, up to a fixed limit, and the rest in a temporary file of the
// platform (nameless, in the temporary directory, gone when closed), made
// when a line first needs it. A later line that needs one gets a fresh file,
// so that the disk holds no more than the longest line being kept.
//
// When the file cannot be made or written (no space), keeping stops there:
// the line is then known only up to that byte, and a report shows that much.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/error_report.h"
#include "runtime/platform.h"

namespace bocal {

class SpilledLine {
 public:
  explicit SpilledLine(std::size_t inMemory) : inMemory_(inMemory) {}
  ~SpilledLine();
  SpilledLine(const SpilledLine&) = delete;
  SpilledLine& operator=(const SpilledLine&) = delete;

  // A new line begins at byte `offset` of the channel; the last one is
  // forgotten.
  void restart(std::uint64_t offset);

  // The next bytes of the line.
  void keep(std::string_view bytes);

  // Bytes [offset, offset + size) of the channel, as far as they are kept;
  // returns how many were given.
  std::size_t readAgain(std::uint64_t offset, char* buffer, std::size_t size);

  // Offers bytes [offset, offset + size) of the channel to `sink` where they
  // lie in the file (PieceSink::takeStored); returns how many it took, 0 for
  // bytes kept in memory or not kept at all.
  std::uint64_t offerAgain(std::uint64_t offset, std::uint64_t size, PieceSink& sink);

 private:
  std::size_t inMemory_;
  std::uint64_t lineBegin_ = 0;
  std::string head_;                                // the line's first bytes
  platform::Handle file_ = platform::Handle::None;  // the rest of the line, written in order
  std::uint64_t spilled_ = 0;                       // bytes of the line in the file
  bool stopped_ = false;                            // the file could not take more of this line
};

}  // namespace bocal
