#include "tests/support/test_platform.h"

#include <cstddef>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace bocal::testing {

Pipe makePipe() {
  int ends[2];
  if (::pipe(ends) != 0) std::abort();
  return {static_cast<platform::Handle>(ends[0]), static_cast<platform::Handle>(ends[1])};
}

const char* nullDeviceName() { return "/dev/null"; }

volatile int* forbiddenPage() {
  // The middle of a forbidden mapping of 1 MiB: far from the stack even where
  // the mapping lands right next to it, as under qemu-user, so that the guard
  // cannot take the fault for the stack running out.
  constexpr std::size_t kSize = std::size_t{1} << 20;
  void* region = ::mmap(nullptr, kSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED) std::abort();
  return reinterpret_cast<volatile int*>(static_cast<char*>(region) + kSize / 2);
}

}  // namespace bocal::testing
