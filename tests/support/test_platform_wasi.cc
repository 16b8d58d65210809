// The tests' platform needs under WASI, where the program is a WebAssembly
// command: its memory is one linear block, it has no pipes, and it makes its
// temporary files in its working directory.
#include "tests/support/test_platform.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wasi/api.h>

namespace bocal::testing {

Pipe makePipe() {
  // The tests that need a pipe are not built for WASI (tests/CMakeLists.txt).
  (void)std::fputs("WASI has no pipes\n", stderr);
  std::abort();
}

std::string withoutPipes() { return "a WASI command has no pipes"; }

// The host opens one directory for the program, the working directory.
const char* nullDeviceName() { return "/dev/null"; }

std::string withoutNullDevice() {
  return "a WASI command reaches no device by name, only the files of its working directory";
}

// A WASI command has no std::filesystem; its C library has the calls. The
// scratch directories go in the working directory, where the platform makes
// its temporary files, named from the root of the directory the host opened
// (so that they still hold when a test moves the working directory).
std::string makeScratchDirectory() {
  char here[4096];
  if (::getcwd(here, sizeof here) == nullptr) std::abort();
  std::uint64_t random = 0;
  if (__wasi_random_get(reinterpret_cast<std::uint8_t*>(&random), sizeof random) !=
      __WASI_ERRNO_SUCCESS)
    std::abort();
  std::string path = here;
  if (path.back() != '/') path += '/';
  path += "bocal_scratch_" + std::to_string(random);
  makeDirectory(path);
  return path;
}

std::string pathIn(const std::string& directory, const std::string& name) {
  return directory + "/" + name;
}

void makeDirectory(const std::string& path) { (void)::mkdir(path.c_str(), 0777); }

void removeDirectoryTree(const std::string& path) {
  if (DIR* directory = ::opendir(path.c_str())) {
    while (const dirent* entry = ::readdir(directory)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string inside = pathIn(path, name);
      struct stat status;
      if (::lstat(inside.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        removeDirectoryTree(inside);
      } else {
        (void)::unlink(inside.c_str());
      }
    }
    ::closedir(directory);
  }
  (void)::rmdir(path.c_str());
}

bool isEmptyDirectory(const std::string& path) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return false;
  bool empty = true;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") empty = false;
  }
  ::closedir(directory);
  return empty;
}

volatile int* forbiddenPage() {
  // WebAssembly memory has no protected pages: an access beyond the end of
  // the memory is the access that traps. The top of the 32-bit address range
  // is far past it and far from the stack, at the foot of the memory.
  return reinterpret_cast<volatile int*>(  // NOLINT(performance-no-int-to-ptr)
      std::uintptr_t{0xFFFF0000});
}

TemporaryDirectoryOverride::TemporaryDirectoryOverride(const std::string& path) {
  // The platform makes its temporary files in the working directory, so that
  // is what moves. A directory that is not there becomes a working directory
  // that is gone: made, entered and removed.
  char before[4096];
  if (::getcwd(before, sizeof before) == nullptr) std::abort();
  saved_.emplace_back("", std::optional<std::string>(before));
  if (::chdir(path.c_str()) != 0) {
    makeDirectory(path);
    (void)::chdir(path.c_str());
    (void)::rmdir(path.c_str());
  }
}

TemporaryDirectoryOverride::~TemporaryDirectoryOverride() {
  for (const auto& [name, value] : saved_) (void)::chdir(value->c_str());
}

// WASI has no limit on the size of the files a program writes.
bool limitFileSize(std::uint64_t /*bytes*/) { return false; }

}  // namespace bocal::testing
