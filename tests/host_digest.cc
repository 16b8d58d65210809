// A digest of everything the program computes in floating point, to compare
// between hosts: the three numeric fields over a spread of 32-bit patterns
// (the digit generator's binary64 arithmetic), the token converter over
// generated tokens (its binary64 products and the rounding to a real), and
// the wide value's four operations and round32 over random operands across its
// whole exponent range. Built natively and for another processor, the two
// runs must print the same lines: scripts/test-arm, test-cross and test-wasi
// compare them.
//
// Usage: host_digest [COUNT] (default 200000 of each kind)
#include "solver/wide_value.h"
#include "tests/support/split_mix.h"
#include "textio/numeric_field.h"
#include "textio/real_token.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

// FNV-1a, 64 bits.
struct Digest {
  std::uint64_t state = 0xCBF29CE484222325u;
  void add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t k = 0; k < size; ++k) state = (state ^ bytes[k]) * 0x100000001B3u;
  }
  // An integer goes in least significant byte first, whatever the host's
  // byte order, so that a big-endian build's digest can equal the others'.
  template <typename T>
  requires std::is_integral_v<T>
  void add(T value) {
    const auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t k = 0; k < sizeof bits; ++k) {
      const auto byte = static_cast<unsigned char>(bits >> (8 * k));
      add(&byte, 1);
    }
  }
  void add(const std::string& text) { add(text.data(), text.size()); }
};

using Random = bocal::testing::SplitMix;

std::uint64_t fieldsDigest(std::uint64_t count) {
  Digest digest;
  for (std::uint64_t k = 0; k < count; ++k) {
    // Spread over every exponent and both signs.
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(k * 0x9E3779B1u));
    digest.add(bocal::formatFixed(x, 12, 3));
    digest.add(bocal::formatFixed(x, 6, 1));
    digest.add(bocal::formatExp(x, 12, 4));
  }
  return digest.state;
}

std::uint64_t tokensDigest(std::uint64_t count) {
  Digest digest;
  Random r{1};
  for (std::uint64_t k = 0; k < count; ++k) {
    std::string token;
    if (r.in(0, 1) == 0) token += '-';
    const std::int64_t digits = r.in(1, 14);
    const std::int64_t point = r.in(0, digits);
    for (std::int64_t d = 0; d < digits; ++d) {
      if (d == point) token += '.';
      token += static_cast<char>('0' + r.in(0, 9));
    }
    token += 'e';
    token += std::to_string(r.in(-50, 45));
    const bocal::RealTokenResult result = bocal::convertRealToken(token);
    digest.add(std::bit_cast<std::uint32_t>(result.value));
    digest.add(static_cast<std::uint8_t>(result.fault));
  }
  return digest.state;
}

void addWide(Digest& digest, bocal::WideValue x) {
  digest.add(std::bit_cast<std::uint64_t>(x.significand()));
  digest.add(x.exponent());
  digest.add(std::bit_cast<std::uint32_t>(bocal::round32(x)));
}

std::uint64_t wideDigest(std::uint64_t count) {
  Digest digest;
  Random r{2};
  auto operand = [&r](std::int64_t exponent) {
    const std::uint64_t bits = r.next();
    const double significand =
        std::bit_cast<double>((bits & (std::uint64_t{1} << 63)) | (std::uint64_t{1023} << 52) |
                              (bits & ((std::uint64_t{1} << 52) - 1)));
    return bocal::WideValue::scaled(significand, static_cast<std::int32_t>(exponent));
  };
  for (std::uint64_t k = 0; k < count; ++k) {
    const std::int64_t ea = r.in(-16440, 16384);
    // Half the pairs with close exponents: sums that cancel, quotients near 1.
    const std::int64_t eb = r.in(0, 1) == 0 ? r.in(-16440, 16384) : ea + r.in(-60, 60);
    const bocal::WideValue a = operand(ea);
    const bocal::WideValue b = operand(eb);
    addWide(digest, a + b);
    addWide(digest, a - b);
    addWide(digest, a * b);
    addWide(digest, a / b);
  }
  // The not-a-number rules and the conversion of every kind of 32-bit real.
  for (std::uint64_t k = 0; k < count; ++k) {
    const bocal::WideValue a(std::bit_cast<float>(static_cast<std::uint32_t>(r.next())));
    const bocal::WideValue b(
        std::bit_cast<float>(static_cast<std::uint32_t>(r.next()) | 0x7F800000u));
    addWide(digest, a);
    addWide(digest, a + b);
    addWide(digest, b * a);
  }
  return digest.state;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200000;
  std::printf("numeric fields %016llX\n", static_cast<unsigned long long>(fieldsDigest(count)));
  std::printf("token conversion %016llX\n", static_cast<unsigned long long>(tokensDigest(count)));
  std::printf("wide value %016llX\n", static_cast<unsigned long long>(wideDigest(count)));
  return 0;
}
