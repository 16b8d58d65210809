// Scans of a run of bytes for the first or the last byte in, or not in, a
// small fixed set (the blanks a reader passes over, the delimiters that end
// a token, the last line feed, the blanks that end a piece), and the count of
// one byte (the carriage returns, which are no characters of a line). Lines
// can be gigabytes long, so the bytes are tested in blocks of 16, several
// blocks at once, where the compiler has vector types, and one at a time
// only near the ends or once the block holding the answer is found. This is
// the one file of the text layer that asks which compiler it has.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace bocal {

namespace byte_search_detail {

template <char... kSet>
constexpr bool inSet(char c) {
  return ((c == kSet) || ...);
}

#if defined(__GNUC__)
constexpr std::size_t kBlock = 16;
using Block = unsigned char __attribute__((vector_size(kBlock)));

inline Block load(const char* at) {
  Block b;
  std::memcpy(&b, at, kBlock);
  return b;
}

// The lanes of the block at `at` whose byte is in kSet (all ones) or not
// (zero).
template <char... kSet>
Block lanesInSet(const char* at) {
  const Block b = load(at);
  return ((b == static_cast<unsigned char>(kSet)) | ...);
}

// Whether every one of the blocks at `at` (as many as kIndex holds) has all
// its bytes in kSet (kWanted false) or none (kWanted true): the scan passes
// over all of them. The blocks are tested together, one branch for all.
template <bool kWanted, char... kSet, std::size_t... kIndex>
bool passesOver(const char* at, std::index_sequence<kIndex...> /*blocks*/) {
  std::uint64_t halves[2];
  if constexpr (kWanted) {
    const Block any = (lanesInSet<kSet...>(at + kIndex * kBlock) | ...);
    std::memcpy(halves, &any, sizeof halves);
    return (halves[0] | halves[1]) == 0;
  } else {
    const Block all = (lanesInSet<kSet...>(at + kIndex * kBlock) & ...);
    std::memcpy(halves, &all, sizeof halves);
    return (halves[0] & halves[1]) == ~std::uint64_t{0};
  }
}
#endif

// The first byte of [p, e) that is in kSet (kWanted true) or that is not
// (kWanted false), or e. Four blocks at a time, then byte by byte.
template <bool kWanted, char... kSet>
const char* findFirst(const char* p, const char* e) {
#if defined(__GNUC__)
  constexpr std::size_t kStride = 4 * kBlock;
  while (static_cast<std::size_t>(e - p) >= kStride &&
         passesOver<kWanted, kSet...>(p, std::make_index_sequence<4>{}))
    p += kStride;
#endif
  for (; p < e; ++p) {
    if (inSet<kSet...>(*p) == kWanted) return p;
  }
  return e;
}

// The last byte of [p, e) that is in kSet (kWanted true) or that is not
// (kWanted false), or e when there is none. Backward eight blocks at a
// time, then one block at a time, then byte by byte within the last block:
// a backward search often crosses a whole piece, and as often finds its byte
// within a short line of the end.
template <bool kWanted, char... kSet>
const char* findLast(const char* p, const char* e) {
  const char* q = e;
#if defined(__GNUC__)
  constexpr std::size_t kStride = 8 * kBlock;
  while (static_cast<std::size_t>(q - p) >= kStride &&
         passesOver<kWanted, kSet...>(q - kStride, std::make_index_sequence<8>{}))
    q -= kStride;
  while (static_cast<std::size_t>(q - p) >= kBlock &&
         passesOver<kWanted, kSet...>(q - kBlock, std::make_index_sequence<1>{}))
    q -= kBlock;
#endif
  while (q != p) {
    --q;
    if (inSet<kSet...>(*q) == kWanted) return q;
  }
  return e;
}

}  // namespace byte_search_detail

// The first byte of [p, e) that is one of kSet, or e.
template <char... kSet>
const char* findAnyOf(const char* p, const char* e) {
  return byte_search_detail::findFirst<true, kSet...>(p, e);
}

// The first byte of [p, e) that is none of kSet, or e.
template <char... kSet>
const char* findNoneOf(const char* p, const char* e) {
  return byte_search_detail::findFirst<false, kSet...>(p, e);
}

// The last byte of [p, e) that is one of kSet, or e when there is none.
template <char... kSet>
const char* findLastAnyOf(const char* p, const char* e) {
  return byte_search_detail::findLast<true, kSet...>(p, e);
}

// The last byte of [p, e) that is none of kSet, or e when there is none.
template <char... kSet>
const char* findLastNoneOf(const char* p, const char* e) {
  return byte_search_detail::findLast<false, kSet...>(p, e);
}

// How many bytes of [p, e) are kByte.
template <char kByte>
std::uint64_t countOf(const char* p, const char* e) {
  std::uint64_t count = 0;
#if defined(__GNUC__)
  using byte_search_detail::Block;
  using byte_search_detail::kBlock;
  using byte_search_detail::load;
  // Each lane of `lanes` counts the matches of one byte position, at most
  // one per block: a round of this many blocks cannot take a lane past its
  // largest value, and the lanes are added up before the next round.
  constexpr std::size_t kBlocksPerRound = std::numeric_limits<unsigned char>::max();
  static_assert(sizeof(Block) == kBlock * sizeof(unsigned char));
  while (static_cast<std::size_t>(e - p) >= kBlock) {
    const std::size_t blocks = std::min(static_cast<std::size_t>(e - p) / kBlock, kBlocksPerRound);
    Block lanes = {};
    for (std::size_t i = 0; i < blocks; ++i, p += kBlock) {
      // A match is a lane of all ones, minus one: subtracting it adds one.
      lanes -= reinterpret_cast<Block>(load(p) == static_cast<unsigned char>(kByte));
    }
    for (std::size_t i = 0; i < kBlock; ++i) count += lanes[i];
  }
#endif
  for (; p < e; ++p) count += *p == kByte;
  return count;
}

}  // namespace bocal
