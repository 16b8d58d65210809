// What the tests need from the platform beyond the program's own layer: a
// pipe, and memory that faults when touched. One implementation per
// platform, like runtime/platform.h.
#pragma once

#include "runtime/platform.h"

namespace bocal::testing {

struct Pipe {
  platform::Handle readEnd = platform::Handle::None;
  platform::Handle writeEnd = platform::Handle::None;
};

// A new anonymous pipe; aborts the test program when the system refuses.
Pipe makePipe();

// The name of the null device, which reads as empty and swallows writes.
const char* nullDeviceName();

// A page of memory that may not be read or written: touching it is an
// access violation of the program's own, not a null pointer.
volatile int* forbiddenPage();

}  // namespace bocal::testing
