// The processor's floating-point environment for the run.
#pragma once

#include <cstdint>

namespace bocal {

// 53-bit precision, round to nearest, all six exceptions masked: the solver's
// wide values then round like binary64 but keep the extended exponent range.
inline constexpr std::uint16_t kRunControlWord = 0x123F;

// Resets the floating-point unit to its power-on state.
void resetFloatingPoint();

// Loads `word` into the x87 control word (no effect where there is no x87).
void setControlWord(std::uint16_t word);

}  // namespace bocal
