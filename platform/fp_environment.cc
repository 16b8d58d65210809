#include "platform/fp_environment.h"

namespace bocal {

#if defined(__x86_64__) || defined(__i386__)

void resetFloatingPoint() {
  asm volatile("fninit");
  // Every SSE exception masked, round to nearest, no flush to zero.
  unsigned int mxcsr = 0x1F80;
  asm volatile("ldmxcsr %0" : : "m"(mxcsr));
}

void setControlWord(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

#elif defined(__aarch64__)

void resetFloatingPoint() {
  // Round to nearest, no flush to zero, no default not-a-number, no traps:
  // the host arithmetic that the wide value, the digit generator and the
  // token converter rely on.
  asm volatile("msr fpcr, %0" : : "r"(std::uint64_t{0}));
}

void setControlWord(std::uint16_t) {}

#elif defined(__arm__)

void resetFloatingPoint() {
  // VFP: round to nearest, no flush to zero, no default not-a-number, no
  // traps.
  asm volatile("vmsr fpscr, %0" : : "r"(0u));
}

void setControlWord(std::uint16_t) {}

#elif defined(__s390x__)

void resetFloatingPoint() {
  // Round to nearest, every exception masked (no trap).
  asm volatile("sfpc %0" : : "d"(0u));
}

void setControlWord(std::uint16_t) {}

#else

void resetFloatingPoint() {}
void setControlWord(std::uint16_t) {}

#endif

}  // namespace bocal
