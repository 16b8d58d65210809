#include "runtime/fp_environment.h"

namespace bocal {

#if defined(__x86_64__) || defined(__i386__)

void resetFloatingPoint() {
  asm volatile("fninit");
  // Every SSE exception masked, round to nearest, no flush to zero.
  unsigned int mxcsr = 0x1F80;
  asm volatile("ldmxcsr %0" : : "m"(mxcsr));
}

void setControlWord(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

#else

void resetFloatingPoint() {}
void setControlWord(std::uint16_t) {}

#endif

}  // namespace bocal
