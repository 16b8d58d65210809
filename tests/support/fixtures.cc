/*
 * Reads a file of the source tree whole and in binary, so that CR LF line ends survive, and throws
 * when it cannot be opened.
 */
#include "tests/support/fixtures.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bocal::testing {

std::string sourceFile(std::string_view relative) {
  std::ifstream in(std::string(BOCAL_SOURCE_DIR) + "/" + std::string(relative), std::ios::binary);
  if (!in) throw std::runtime_error("missing source file " + std::string(relative));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace bocal::testing
