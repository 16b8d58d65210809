/*
 * Serves a string's bytes in order through a cursor that supply advances, while readAgain copies
 * from a given offset and leaves that cursor alone.
 */
#include "tests/support/memory_line_source.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace bocal {

MemoryLineSource::MemoryLineSource(std::string bytes, std::size_t pieceSize)
    : LineSource(pieceSize), bytes_(std::move(bytes)) {}

std::size_t MemoryLineSource::supply(char* buffer, std::size_t size) {
  // next_ never passes the size, so the subtraction cannot wrap: with 10 bytes, next_ 8 and size 4
  // the count is 2, then 0.
  const std::size_t count = std::min(size, bytes_.size() - next_);
  if (count != 0) std::memcpy(buffer, bytes_.data() + next_, count);
  next_ += count;
  return count;
}

std::size_t MemoryLineSource::readAgain(std::uint64_t offset, char* buffer, std::size_t size) {
  // For an offset past the end, the unsigned subtraction below would wrap to a huge count.
  if (offset >= bytes_.size()) return 0;
  const std::size_t count =
      std::min<std::size_t>(size, bytes_.size() - static_cast<std::size_t>(offset));
  std::memcpy(buffer, bytes_.data() + offset, count);
  return count;
}

}  // namespace bocal
