// Every binary32 pattern through the three fields of the program, against an
// independent reference: the value's exact decimal expansion rounded half
// away from zero to the same number of significant digits (at most nine,
// later positions 0) and laid out by plain string rules.
//
// The generator rounds in binary64 arithmetic, so where the exact value lies
// within a millionth of a unit of the last kept digit from a half, either
// rounding direction is accepted. Everywhere else the texts must be equal.
//
// Usage: numeric_field_exhaustive [STRIDE [THREADS]]
// STRIDE 1 (the default) checks all 2^32 patterns; STRIDE n checks one
// magnitude in every n, evenly spaced, with its low bits varying, and both
// signs of each.

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "textio/numeric_field.h"

namespace {

// The exact value of a positive finite binary32 magnitude: 0.D times 10^k.
// Forty significant digits: the band around a half that decides between two
// roundings is 1e-6 of the ninth digit at most, far wider than what forty
// digits leave out.
struct Decimal {
  char digits[48];
  int count;
  int k;
};

Decimal exactDecimal(float magnitude) {
  char text[80];
  const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(magnitude),
                                    std::chars_format::scientific, 39);
  // "d.ddd...e+XX"
  Decimal x{};
  const char* p = text;
  x.digits[x.count++] = *p++;
  ++p;  // the point
  while (*p != 'e') x.digits[x.count++] = *p++;
  ++p;
  int exponent = 0;
  std::from_chars(*p == '+' ? p + 1 : p, result.ptr, exponent);
  x.k = exponent + 1;
  return x;
}

// A value rounded to a number of significant digits: 0.D times 10^k, where
// digits beyond `count` are 0 and count 0 means the value rounded to zero.
struct Rounded {
  char digits[48];
  int count;
  int k;
};

char digitOf(const Decimal& x, int i) { return i < x.count ? x.digits[i] : '0'; }

// The part of x beyond the first `keep` significant digits, in units of the
// last kept digit, scaled by 1e12 (keep = 0: the whole of x counts as the
// fraction of a unit of the digit before the first).
std::int64_t restScaled(const Decimal& x, int keep) {
  std::int64_t rest = 0;
  for (int i = keep; i < keep + 12; ++i) rest = rest * 10 + (digitOf(x, i) - '0');
  return rest;
}

constexpr std::int64_t kHalf = 500000000000;  // 0.5 in units of 1e-12
constexpr std::int64_t kBand = 1000000;       // 1e-6 in units of 1e-12

// Rounds x to `keep` significant digits, up or down. keep < 0: the rounding
// position lies at least two places beyond the first digit, so x rounds to 0.
Rounded roundTo(const Decimal& x, int keep, bool up) {
  Rounded r{};
  r.k = x.k;
  if (keep < 0) return r;
  for (int i = 0; i < keep; ++i) r.digits[i] = digitOf(x, i);
  r.count = keep;
  if (!up) return r;
  int i = keep - 1;
  while (i >= 0 && r.digits[i] == '9') r.digits[i--] = '0';
  if (i >= 0) {
    ++r.digits[i];
  } else {
    // 0.999.. rounds up to 1.0: one digit 1 at the next decimal place.
    r.digits[0] = '1';
    r.count = 1;
    ++r.k;
  }
  return r;
}

struct Candidates {
  Rounded away;  // half away from zero
  Rounded other;
  bool nearHalf;
};

Candidates roundHalfAway(const Decimal& x, int keep) {
  Candidates c{};
  if (keep < 0) {
    c.away = c.other = roundTo(x, keep, false);
    return c;
  }
  const std::int64_t rest = restScaled(x, keep);
  const bool up = rest >= kHalf;
  c.away = roundTo(x, keep, up);
  c.nearHalf = std::llabs(rest - kHalf) < kBand;
  c.other = c.nearHalf ? roundTo(x, keep, !up) : c.away;
  return c;
}

struct Text {
  char chars[64];
  int length;
  void put(char c) { chars[length++] = c; }
  std::string_view view() const { return {chars, static_cast<std::size_t>(length)}; }
};

Text asterisksOr(const Text& text, int w) {
  Text field{};
  if (text.length > w) {
    for (int i = 0; i < w; ++i) field.put('*');
    return field;
  }
  for (int i = text.length; i < w; ++i) field.put(' ');
  for (int i = 0; i < text.length; ++i) field.put(text.chars[i]);
  return field;
}

// Fixed-point layout: the integer digits (or a 0 when the width has room for
// it), the point and d decimals; a minus sign only if a shown digit is not 0.
Text fixedLayout(const Rounded& r, bool negative, int w, int d) {
  auto placeDigit = [&](int i) { return i >= 0 && i < r.count ? r.digits[i] : '0'; };
  Text body{};
  bool anyNonzero = false;
  for (int i = 0; i < r.k; ++i) body.put(placeDigit(i));
  body.put('.');
  for (int j = 0; j < d; ++j) body.put(placeDigit(r.k + j));
  for (int i = 0; i < body.length; ++i) anyNonzero |= body.chars[i] >= '1' && body.chars[i] <= '9';

  Text text{};
  if (negative && anyNonzero) text.put('-');
  const bool integerDigits = r.k > 0;
  if (!integerDigits && text.length + body.length < w) text.put('0');
  for (int i = 0; i < body.length; ++i) text.put(body.chars[i]);
  return asterisksOr(text, w);
}

// Exponent layout of the program's ExpField(12, 4): -0.DDDDE+kk, always fitting.
Text expLayout(const Rounded& r, bool negative) {
  Text text{};
  if (negative) text.put('-');
  text.put('0');
  text.put('.');
  for (int i = 0; i < 4; ++i) text.put(i < r.count ? r.digits[i] : '0');
  text.put('E');
  text.put(r.k < 0 ? '-' : '+');
  const int magnitude = std::abs(r.k);
  text.put(static_cast<char>('0' + magnitude / 10));
  text.put(static_cast<char>('0' + magnitude % 10));
  return asterisksOr(text, 12);
}

Text nonFiniteText(std::uint32_t bits, int w) {
  const bool negative = bits >> 31;
  const bool nan = (bits & 0x7FFFFFu) != 0;
  const char* word = nan ? "NaN" : "Inf";
  Text text{};
  if (negative) text.put('-');
  for (const char* c = word; *c; ++c) text.put(*c);
  if (text.length > w) return asterisksOr(text, w);
  while (text.length < w) text.put(' ');
  return text;
}

struct Field {
  const char* name;
  bool fixed;
  int w;
  int d;
};

constexpr Field kFields[] = {
    {"FixedField(12, 3)", true, 12, 3},
    {"FixedField(6, 1)", true, 6, 1},
    {"ExpField(12, 4)", false, 12, 4},
};

struct Tally {
  std::uint64_t patterns = 0;
  std::uint64_t nearHalf = 0;       // fields whose exact value lies within the band around a half
  std::uint64_t nearHalfOther = 0;  // near a half, and the generator rounded toward zero
  std::uint64_t failures = 0;
};

std::mutex reportMutex;
constexpr std::uint64_t kMaxReported = 20;

void reportFailure(Tally& tally, std::uint32_t bits, const Field& field, std::string_view got,
                   std::string_view expected) {
  if (++tally.failures > kMaxReported) return;
  std::lock_guard lock(reportMutex);
  std::printf("FAIL 0x%08X %.9g %s: got \"%.*s\" (%d chars), expected \"%.*s\"\n", bits,
              static_cast<double>(std::bit_cast<float>(bits)), field.name,
              static_cast<int>(got.size()), got.data(), static_cast<int>(got.size()),
              static_cast<int>(expected.size()), expected.data());
}

// Formats one pattern in one field, checking that exactly w characters are
// written (sentinels on both sides).
std::string_view programField(const Field& field, float value, char (&buffer)[260]) {
  constexpr char kSentinel = '\x7F';
  std::memset(buffer, kSentinel, field.w + 2);
  if (field.fixed) {
    bocal::formatFixed(value, field.w, field.d, buffer + 1);
  } else {
    bocal::formatExp(value, field.w, field.d, buffer + 1);
  }
  const bool exact = buffer[0] == kSentinel && buffer[field.w + 1] == kSentinel &&
                     std::memchr(buffer + 1, kSentinel, field.w) == nullptr;
  if (!exact) return {buffer, static_cast<std::size_t>(field.w + 2)};
  return {buffer + 1, static_cast<std::size_t>(field.w)};
}

void checkMagnitude(std::uint32_t magnitude, Tally& tally) {
  char buffer[260];
  const float positive = std::bit_cast<float>(magnitude);
  const bool finite = (magnitude & 0x7F800000u) != 0x7F800000u;
  const bool zero = magnitude == 0;
  const Decimal x = finite && !zero ? exactDecimal(positive) : Decimal{};

  for (const Field& field : kFields) {
    Candidates c{};
    if (finite && !zero) {
      c = roundHalfAway(x, field.fixed ? std::min(x.k + field.d, 9) : std::min(field.d, 9));
    }
    for (const std::uint32_t sign : {0u, 0x80000000u}) {
      const std::uint32_t bits = magnitude | sign;
      const bool negative = sign != 0;
      const std::string_view got = programField(field, std::bit_cast<float>(bits), buffer);
      Text expected{};
      Text alternative{};
      if (!finite) {
        expected = alternative = nonFiniteText(bits, field.w);
      } else if (field.fixed) {
        expected = fixedLayout(c.away, negative && !zero, field.w, field.d);
        alternative = fixedLayout(c.other, negative && !zero, field.w, field.d);
      } else {
        expected = expLayout(c.away, negative && !zero);
        alternative = expLayout(c.other, negative && !zero);
      }
      tally.nearHalf += c.nearHalf;
      if (got == expected.view()) continue;
      if (c.nearHalf && got == alternative.view()) {
        ++tally.nearHalfOther;
        continue;
      }
      reportFailure(tally, bits, field, got, expected.view());
    }
  }
  tally.patterns += 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t stride = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1;
  const unsigned threads = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 2;
  if (stride == 0 || threads == 0) {
    (void)std::fprintf(stderr, "usage: %s [STRIDE [THREADS]]\n", argv[0]);
    return 2;
  }
  const std::uint64_t samples = (std::uint64_t{1} << 31) / stride;
  constexpr std::uint64_t kBlock = 1 << 16;
  std::atomic<std::uint64_t> nextBlock{0};
  std::vector<Tally> tallies(threads);
  const auto start = std::chrono::steady_clock::now();

  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (;;) {
        const std::uint64_t first = nextBlock.fetch_add(1) * kBlock;
        if (first >= samples) return;
        const std::uint64_t last = std::min(first + kBlock, samples);
        for (std::uint64_t j = first; j < last; ++j) {
          checkMagnitude(static_cast<std::uint32_t>(j * stride + j % stride), tallies[t]);
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();

  Tally total;
  for (const Tally& tally : tallies) {
    total.patterns += tally.patterns;
    total.nearHalf += tally.nearHalf;
    total.nearHalfOther += tally.nearHalfOther;
    total.failures += tally.failures;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "%llu patterns (stride %llu), 3 fields each, %.1f s: %llu field texts differ, "
      "%llu of %llu near-half fields rounded toward zero by the binary64 arithmetic\n",
      static_cast<unsigned long long>(total.patterns), static_cast<unsigned long long>(stride),
      seconds, static_cast<unsigned long long>(total.failures),
      static_cast<unsigned long long>(total.nearHalfOther),
      static_cast<unsigned long long>(total.nearHalf));
  return total.failures == 0 ? 0 : 1;
}
