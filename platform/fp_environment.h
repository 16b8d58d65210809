// The processor's floating-point environment for the run.
#pragma once

#include <cstdint>

namespace bocal {

// 53-bit precision, round to nearest, all six exceptions masked: x87
// arithmetic then rounds like binary64 but keeps the extended exponent range.
// The solver no longer computes on the x87 unit (its wide value is portable
// code), but the run keeps this environment.
inline constexpr std::uint16_t kRunControlWord = 0x123F;

// Resets the floating-point unit to its power-on state: round to nearest,
// every exception masked, subnormal values kept.
void resetFloatingPoint();

// Loads `word` into the x87 control word (no effect where there is no x87).
void setControlWord(std::uint16_t word);

}  // namespace bocal
