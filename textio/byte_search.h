// Searches of a run of bytes for the first byte in, or not in, a small fixed
// set: the blanks a reader passes over, the delimiters that end a token.
// Lines can be gigabytes long, so the bytes are tested 64 at a time (four
// vectors of 16) where the compiler has vector types, and one at a time
// only near the end or once the block holding the answer is found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bocal {

namespace byte_search_detail {

// The first byte of [p, e) that is in kSet (kWanted true) or that is not
// (kWanted false), or e.
template <bool kWanted, char... kSet>
const char* findFirst(const char* p, const char* e) {
#if defined(__GNUC__)
  constexpr std::size_t kBlock = 16;
  using Block = unsigned char __attribute__((vector_size(kBlock)));
  const auto lanesInSet = [](const char* at) {
    Block b;
    std::memcpy(&b, at, kBlock);
    return ((b == static_cast<unsigned char>(kSet)) | ...);
  };
  constexpr std::size_t kStride = 4 * kBlock;
  while (static_cast<std::size_t>(e - p) >= kStride) {
    // A lane of all ones in `passed` is a byte passed over.
    auto passed = kWanted ? ~(lanesInSet(p) | lanesInSet(p + kBlock) | lanesInSet(p + 2 * kBlock) |
                              lanesInSet(p + 3 * kBlock))
                          : (lanesInSet(p) & lanesInSet(p + kBlock) & lanesInSet(p + 2 * kBlock) &
                             lanesInSet(p + 3 * kBlock));
    std::uint64_t halves[2];
    static_assert(sizeof passed == sizeof halves);
    std::memcpy(halves, &passed, sizeof halves);
    if ((halves[0] & halves[1]) != ~std::uint64_t{0}) break;
    p += kStride;
  }
#endif
  for (; p < e; ++p) {
    const bool inSet = ((*p == kSet) || ...);
    if (inSet == kWanted) return p;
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

}  // namespace bocal
