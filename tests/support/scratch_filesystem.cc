// The scratch directories' operations with std::filesystem, on the systems
// whose C++ library has it (POSIX, Windows).
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "tests/support/test_platform.h"

namespace bocal::testing {

std::string makeScratchDirectory() {
  // A random name: test programs of other build trees may run at the same time.
  static std::random_device random;
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("bocal_scratch_" + std::to_string(random()) + "_" + std::to_string(random()));
  std::filesystem::create_directory(path);
  return path.string();
}

std::string pathIn(const std::string& directory, const std::string& name) {
  return (std::filesystem::path(directory) / name).string();
}

void makeDirectory(const std::string& path) { std::filesystem::create_directory(path); }

void removeDirectoryTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

bool isEmptyDirectory(const std::string& path) { return std::filesystem::is_empty(path); }

}  // namespace bocal::testing
