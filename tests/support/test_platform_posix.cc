#include "tests/support/test_platform.h"

#include <csignal>
#include <cstddef>
#include <cstdlib>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace bocal::testing {

Pipe makePipe() {
  int ends[2];
  if (::pipe(ends) != 0) std::abort();
  return {static_cast<platform::Handle>(ends[0]), static_cast<platform::Handle>(ends[1])};
}

const char* nullDeviceName() { return "/dev/null"; }

std::string withoutPipes() { return {}; }

std::string withoutNullDevice() { return {}; }

volatile int* forbiddenPage() {
  // The middle of a forbidden mapping of 1 MiB: far from the stack even where
  // the mapping lands right next to it, as under qemu-user, so that the guard
  // cannot take the fault for the stack running out.
  constexpr std::size_t kSize = std::size_t{1} << 20;
  void* region = ::mmap(nullptr, kSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED) std::abort();
  return reinterpret_cast<volatile int*>(static_cast<char*>(region) + kSize / 2);
}

TemporaryDirectoryOverride::TemporaryDirectoryOverride(const std::string& path) {
  const char* old = std::getenv("TMPDIR");
  saved_.emplace_back("TMPDIR", old ? std::optional<std::string>(old) : std::nullopt);
  ::setenv("TMPDIR", path.c_str(), 1);
}

TemporaryDirectoryOverride::~TemporaryDirectoryOverride() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

bool limitFileSize(std::uint64_t bytes) {
  static const rlimit before = [] {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    return limit;
  }();
  // A write past the limit is then refused with an error, not ended by a signal.
  (void)::signal(SIGXFSZ, bytes != 0 ? SIG_IGN : SIG_DFL);
  rlimit limit = before;
  if (bytes != 0) limit.rlim_cur = static_cast<rlim_t>(bytes);
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

}  // namespace bocal::testing
