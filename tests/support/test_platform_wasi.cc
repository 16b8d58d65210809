// The tests' platform needs under WASI, where the program is a WebAssembly
// command: its memory is one linear block, it has no pipes, and it makes its
// temporary files in its working directory.
#include "tests/support/test_platform.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace bocal::testing {

Pipe makePipe() {
  // The tests that need a pipe are not built for WASI (tests/CMakeLists.txt).
  (void)std::fputs("WASI has no pipes\n", stderr);
  std::abort();
}

// The host may give no device at all; this is the name other systems use.
const char* nullDeviceName() { return "/dev/null"; }

volatile int* forbiddenPage() {
  // WebAssembly memory has no protected pages: an access beyond the end of
  // the memory is the access that traps. The top of the 32-bit address range
  // is far past it and far from the stack, at the foot of the memory.
  return reinterpret_cast<volatile int*>(std::uintptr_t{0xFFFF0000});
}

TemporaryDirectoryOverride::TemporaryDirectoryOverride(const std::string& path) {
  // The platform makes its temporary files in the working directory, so that
  // is what moves.
  char before[4096];
  if (::getcwd(before, sizeof before) == nullptr) std::abort();
  saved_.emplace_back("", std::optional<std::string>(before));
  (void)::chdir(path.c_str());
}

TemporaryDirectoryOverride::~TemporaryDirectoryOverride() {
  for (const auto& [name, value] : saved_) (void)::chdir(value->c_str());
}

// WASI has no limit on the size of the files a program writes.
bool limitFileSize(std::uint64_t) { return false; }

}  // namespace bocal::testing
