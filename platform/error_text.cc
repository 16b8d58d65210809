// Where the system's error numbers are the C runtime's own (POSIX systems,
// and Windows after its mapping), their text is the C runtime's.
#include <cstring>

#include "platform/platform.h"

namespace bocal::platform {

const char* errorText(int error) { return std::strerror(error); }

}  // namespace bocal::platform
