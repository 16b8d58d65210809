// What the tests need from the platform beyond the program's own layer: a
// pipe, and memory that faults when touched (one implementation per
// platform, like platform/platform.h); and, on that layer, the read by which
// a test's sink takes a line where the program keeps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace bocal::testing {

struct Pipe {
  platform::Handle readEnd = platform::Handle::None;
  platform::Handle writeEnd = platform::Handle::None;
};

// Up to `size` bytes at `offset` of a file the program keeps a line in, 0 on
// a refusal: how a test's sink takes a line offered where it is kept, in
// place of the copy inside the system that the message channel makes.
inline std::size_t readKept(platform::Handle file, std::uint64_t offset, char* buffer,
                            std::size_t size) {
  const platform::Transfer got = platform::readAt(file, buffer, size, offset);
  return got.error == 0 ? got.count : 0;
}

// A new anonymous pipe; aborts the test program when the system refuses.
Pipe makePipe();

// Why this platform has no pipe for a test (a WASI command has none), or
// empty when makePipe works; such a test skips with this reason.
std::string withoutPipes();

// Why the null device cannot be opened by name here, or empty when it can.
std::string withoutNullDevice();

// The operations of ScratchDirectory (std::filesystem's, where the C++
// library has it): a new directory of a random name in the temporary
// directory; a name in a directory; a directory made, removed with all it
// holds, found empty.
std::string makeScratchDirectory();
std::string pathIn(const std::string& directory, const std::string& name);
void makeDirectory(const std::string& path);
void removeDirectoryTree(const std::string& path);
bool isEmptyDirectory(const std::string& path);

// The name of the null device, which reads as empty and swallows writes.
const char* nullDeviceName();

// A page of memory that may not be read or written: touching it is an
// access violation of the program's own, not a null pointer.
volatile int* forbiddenPage();

// The directory where the platform layer makes its temporary files, set to
// `path` for the life of the object (the variables that name it: TMPDIR on
// POSIX systems, TMP and TEMP on Windows), then put back.
class TemporaryDirectoryOverride {
 public:
  explicit TemporaryDirectoryOverride(const std::string& path);
  ~TemporaryDirectoryOverride();
  TemporaryDirectoryOverride(const TemporaryDirectoryOverride&) = delete;
  TemporaryDirectoryOverride& operator=(const TemporaryDirectoryOverride&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Files that this process writes may grow to `bytes` and no further: a write
// past that is refused, as on a full disk, until the limit is lifted again
// (`bytes` 0). False where the platform has no such limit.
bool limitFileSize(std::uint64_t bytes);

}  // namespace bocal::testing
