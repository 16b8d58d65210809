// Every finite real, written with nine significant digits as "%.8e" writes
// it, reads back through the token converter as the same bit pattern
// (negative zero comes back as positive zero). Nine digits single out every
// real, and the converter keeps ten, so this holds for the whole format.
//
// snprintf would take several minutes for 2^32 values, so the values are
// written here with exact integer arithmetic; a spread sample of them is
// checked against snprintf itself.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "textio/real_token.h"

namespace bocal {
namespace {

// The exact writer needs a 128-bit integer, which GCC gives only on 64-bit
// targets; elsewhere (32-bit x86 and ARM) the round trip is checked by the
// 64-bit builds of the same source, and these tests say so.
#if defined(__SIZEOF_INT128__)

using Wide = unsigned __int128;
using Limbs = std::array<std::uint64_t, 4>;  // 256 bits, least significant limb first

constexpr int kLargestPowerOfTen = 56;  // 10^56 x 2^24 still fits in 256 bits

// 10^s as a 256-bit integer, for s = 0..56.
const std::array<Limbs, kLargestPowerOfTen + 1>& powersOfTen() {
  static const auto table = [] {
    std::array<Limbs, kLargestPowerOfTen + 1> t{};
    t[0] = {1, 0, 0, 0};
    for (std::size_t s = 1; s < t.size(); ++s) {
      Wide carry = 0;
      for (std::size_t i = 0; i < 4; ++i) {
        const Wide v = static_cast<Wide>(t[s - 1][i]) * 10 + carry;
        t[s][i] = static_cast<std::uint64_t>(v);
        carry = v >> 64;
      }
    }
    return t;
  }();
  return table;
}

Wide wideTen(int s) {
  Wide p = 1;
  for (int i = 0; i < s; ++i) p *= 10;
  return p;
}

// floor(x) of x = m x 2^e2 x 10^s, and where the fraction of x stands
// against one half (-1 below, 0 at, +1 above).
struct Scaled {
  std::uint64_t floor;
  int half;
};

Scaled scale(std::uint64_t m, int e2, int s) {
  if (s < 0) {
    // x = (m << e2) / 10^-s; here e2 >= 0 because x >= 10^9 > 2^24 > m.
    const Wide n = static_cast<Wide>(m) << e2;
    const Wide d = wideTen(-s);
    const Wide r = n % d;
    return {static_cast<std::uint64_t>(n / d), r * 2 < d ? -1 : (r * 2 == d ? 0 : 1)};
  }
  if (e2 >= 0) {
    return {static_cast<std::uint64_t>((static_cast<Wide>(m) << e2) * wideTen(s)), -1};
  }
  // x = (m x 10^s) >> t, exactly, in 256 bits.
  const Limbs& p = powersOfTen()[static_cast<std::size_t>(s)];
  Limbs n{};
  Wide carry = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const Wide v = static_cast<Wide>(p[i]) * m + carry;
    n[i] = static_cast<std::uint64_t>(v);
    carry = v >> 64;
  }
  const int t = -e2;
  const auto bit = [&n](int i) { return (n[static_cast<std::size_t>(i / 64)] >> (i % 64)) & 1; };
  const auto anyBelow = [&n](int count) {  // any of bits 0 .. count-1
    for (int limb = 0; limb * 64 < count; ++limb) {
      const int bits = count - limb * 64;
      const std::uint64_t mask = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
      if (n[static_cast<std::size_t>(limb)] & mask) return true;
    }
    return false;
  };
  const std::size_t limb = static_cast<std::size_t>(t / 64);
  const int shift = t % 64;
  std::uint64_t floor = n[limb] >> shift;
  if (shift != 0 && limb + 1 < 4) floor |= n[limb + 1] << (64 - shift);
  const int half = bit(t - 1) == 0 ? -1 : (anyBelow(t - 1) ? 1 : 0);
  return {floor, half};
}

// Writes a finite real as "%.8e" does; returns the length.
std::size_t writeExp8(float value, char* out) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  char* p = out;
  if (bits >> 31) *p++ = '-';
  const std::uint32_t field = (bits >> 23) & 0xFF;
  const std::uint64_t m = field == 0 ? (bits & 0x7FFFFF) : ((bits & 0x7FFFFF) | 0x800000);
  const int e2 = field == 0 ? -149 : static_cast<int>(field) - 150;

  std::uint64_t digits = 0;
  int k = 0;  // decimal exponent of the first digit
  if (m != 0) {
    // 2^b <= value < 2^(b+1), so b log10 2 estimates k to within one
    // (1233 / 4096 is within 5e-6 of log10 2, and |b| < 160); the loop below
    // moves k until the nine digits fit.
    const int b = e2 + static_cast<int>(std::bit_width(m)) - 1;
    k = (b * 1233) >> 12;
    for (;;) {
      const Scaled x = scale(m, e2, 8 - k);
      if (x.floor >= 1'000'000'000) {
        ++k;
        continue;
      }
      if (x.floor < 100'000'000) {
        --k;
        continue;
      }
      digits = x.floor + ((x.half > 0 || (x.half == 0 && (x.floor & 1))) ? 1 : 0);
      if (digits == 1'000'000'000) {
        digits = 100'000'000;
        ++k;
      }
      break;
    }
  }
  // Two independent halves shorten the chain of divisions.
  char text[9];
  std::uint32_t high = static_cast<std::uint32_t>(digits / 10'000);
  std::uint32_t low = static_cast<std::uint32_t>(digits % 10'000);
  for (int i = 8; i >= 5; --i) {
    text[i] = static_cast<char>('0' + low % 10);
    low /= 10;
  }
  for (int i = 4; i >= 0; --i) {
    text[i] = static_cast<char>('0' + high % 10);
    high /= 10;
  }
  *p++ = text[0];
  *p++ = '.';
  std::memcpy(p, text + 1, 8);
  p += 8;
  *p++ = 'e';
  *p++ = k < 0 ? '-' : '+';
  const int magnitude = k < 0 ? -k : k;
  *p++ = static_cast<char>('0' + magnitude / 10);
  *p++ = static_cast<char>('0' + magnitude % 10);
  return static_cast<std::size_t>(p - out);
}

// Which patterns the read-back sweep takes: every one when the environment
// variable BOCAL_SWEEP_STRIDE is unset or 1 (the opt-in exhaustive run), one
// in every n when it is n (the strided sample of the ordinary run).
std::uint64_t sweepStride() {
  const char* text = std::getenv("BOCAL_SWEEP_STRIDE");
  const std::uint64_t stride = text != nullptr ? std::strtoull(text, nullptr, 10) : 1;
  return stride == 0 ? 1 : stride;
}

bool isFinite(std::uint32_t bits) { return ((bits >> 23) & 0xFF) != 0xFF; }

// Every 1021st pattern, and the edges of the format: the writer above is the
// same as snprintf's "%.8e".
TEST(RealTokenRoundTrip, WriterAgreesWithPrintf) {
  std::vector<std::uint32_t> patterns = {0x00000000, 0x80000000, 0x00000001, 0x007FFFFF,
                                         0x00800000, 0x7F7FFFFF, 0xFF7FFFFF, 0x3F800000,
                                         0x4B189680, 0x4E6E6B28};
  for (std::uint64_t b = 0; b < (std::uint64_t{1} << 32); b += 1021)
    patterns.push_back(static_cast<std::uint32_t>(b));
  std::size_t differences = 0;
  for (std::uint32_t bits : patterns) {
    if (!isFinite(bits)) continue;
    const float value = std::bit_cast<float>(bits);
    char mine[32];
    const std::size_t length = writeExp8(value, mine);
    char theirs[32];
    (void)std::snprintf(theirs, sizeof theirs, "%.8e", static_cast<double>(value));
    if (std::string_view(mine, length) != theirs && ++differences <= 10) {
      ADD_FAILURE() << std::hex << "pattern " << bits << ": " << std::string_view(mine, length)
                    << " vs " << theirs;
    }
  }
  EXPECT_EQ(differences, 0u);
}

// All 2^32 patterns, or one in every sweepStride(), on two threads.
TEST(RealTokenRoundTrip, EveryFiniteRealReadsBackUnchanged) {
  const std::uint64_t stride = sweepStride();
  constexpr unsigned kThreads = 2;
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> mismatches{0};
  std::array<std::string, kThreads> firstMismatch;
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < kThreads; ++w) {
    workers.emplace_back([&, w, stride] {
      const std::uint64_t begin = (std::uint64_t{1} << 32) / kThreads * w;
      const std::uint64_t end = (std::uint64_t{1} << 32) / kThreads * (w + 1);
      std::uint64_t count = 0;
      std::uint64_t bad = 0;
      char text[32];
      for (std::uint64_t b = begin; b < end; b += stride) {
        const auto bits = static_cast<std::uint32_t>(b);
        if (!isFinite(bits)) continue;
        ++count;
        const std::size_t length = writeExp8(std::bit_cast<float>(bits), text);
        const RealTokenResult r = convertRealToken(std::string_view(text, length));
        const std::uint32_t expected = bits == 0x80000000 ? 0 : bits;
        if (r.fault != RealTokenFault::None || std::bit_cast<std::uint32_t>(r.value) != expected) {
          if (bad++ == 0) {
            char hex[64];
            (void)std::snprintf(hex, sizeof hex, "pattern %08x read back as %08x (fault %d) from ",
                                bits, std::bit_cast<std::uint32_t>(r.value),
                                static_cast<int>(r.fault));
            firstMismatch[w] = hex + std::string(text, length);
          }
        }
      }
      checked += count;
      mismatches += bad;
    });
  }
  for (auto& t : workers) t.join();
  for (const std::string& m : firstMismatch) {
    if (!m.empty()) ADD_FAILURE() << m;
  }
  EXPECT_EQ(mismatches.load(), 0u);
  // 2^32 patterns less the 2^24 infinities and not-a-numbers.
  if (stride == 1) {
    EXPECT_EQ(checked.load(), (std::uint64_t{1} << 32) - (std::uint64_t{1} << 24));
  }
}

#else

TEST(RealTokenRoundTrip, WriterAgreesWithPrintf) {
  GTEST_SKIP() << "needs a 128-bit integer type, which this compiler has on 64-bit targets only";
}

TEST(RealTokenRoundTrip, EveryFiniteRealReadsBackUnchanged) {
  GTEST_SKIP() << "needs a 128-bit integer type, which this compiler has on 64-bit targets only";
}

#endif

}  // namespace
}  // namespace bocal
