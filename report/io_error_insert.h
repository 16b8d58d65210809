// The insert of Message::IoError: which operation the system refused, and why.
#pragma once

#include <string>
#include <string_view>

namespace bocal {

// For a refused system call:
// system call=NAME, errno=N, system message="text in lower case"
// where the text is the C runtime's own for the errno value `error`.
std::string systemCallInsert(std::string_view call, int error);

// For a refused stream function: c library=NAME
std::string cLibraryInsert(std::string_view function);

}  // namespace bocal
