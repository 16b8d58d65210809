#include "report/io_error_insert.h"

#include "platform/platform.h"
#include "report/report_lines.h"

#include <cstring>

namespace bocal {

std::string systemCallInsert(std::string_view call, int error) {
  // The C runtime's text for the error number, without a line end and in
  // lower case, as the report shows it.
  std::string text = lowerCase(std::strerror(error));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::string insert = "system call=";
  insert += call;
  insert += ", errno=";
  insert += std::to_string(platform::shownErrorNumber(error));
  insert += ", system message=\"";
  insert += text;
  insert += '"';
  return insert;
}

std::string cLibraryInsert(std::string_view function) {
  std::string insert = "c library=";
  insert += function;
  return insert;
}

}  // namespace bocal
