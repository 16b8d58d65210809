// The run frame's cases of the whole program (the table file's connection,
// refused output): one table that the tests of the real binary and of the
// program in memory both run.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"

namespace bocal::testing {

enum class Setup { NoFile, Directory, DanglingLink, Unreadable, ValidTable, BadRepeatCount };

struct FrameCase {
  const char* name;
  Setup setup;
  RunOptions options;
  int exitStatus;
  std::string err;
  std::string out;
  const char* skipKind = nullptr;  // a kind of case the tested platform may not run
};

inline void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

std::vector<FrameCase> frameCases();

}  // namespace bocal::testing
