#include "tests/support/test_platform.h"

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
  void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) std::abort();
  return static_cast<volatile int*>(page);
}

}  // namespace bocal::testing
