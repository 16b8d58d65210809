// Bytes of a reported line kept in a file of the platform (the table file,
// or the file that keeps a line read from a pipe), offered to the message
// channel so that the system can copy them from file to file.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "report/error_report.h"

namespace bocal {

struct KeptBytes {
  platform::Handle file = platform::Handle::None;
  std::uint64_t offset = 0;  // of the first byte in `file`
  std::uint64_t size = 0;
};

}  // namespace bocal
