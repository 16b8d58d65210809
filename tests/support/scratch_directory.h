// A fresh directory in the temporary directory, removed with its contents
// at the end, for the unit tests that make files or point the platform's
// temporary directory somewhere of their own.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/test_platform.h"

namespace bocal::testing {

class ScratchDirectory {
 public:
  ScratchDirectory() : path_(makeScratchDirectory()) {}
  ~ScratchDirectory() { removeDirectoryTree(path_); }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::string path() const { return path_; }
  std::string file(const std::string& name) const { return pathIn(path_, name); }
  bool empty() const { return isEmptyDirectory(path_); }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string path_;
};

}  // namespace bocal::testing
