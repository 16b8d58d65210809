// Lines from bytes held in memory, for the tests and fuzz targets of the
// text layer: the source keeps its own copy and hands the bytes out in
// pieces of `pieceSize`, so that piece boundaries can be placed inside tokens
// on purpose. Never in the program, whose lines come from its streams
// (channels/stream_line_source.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "textio/line_source.h"

namespace bocal {

class MemoryLineSource final : public LineSource {
 public:
  explicit MemoryLineSource(std::string bytes, std::size_t pieceSize = kDefaultPieceSize);

 private:
  std::size_t supply(char* buffer, std::size_t size) override;
  std::size_t readAgain(std::uint64_t offset, char* buffer, std::size_t size) override;

  std::string bytes_;
  std::size_t next_ = 0;
};

}  // namespace bocal
