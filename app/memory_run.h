// The whole program run on the memory platform (platform/platform_memory.h):
// what tests, benchmarks and the fuzzer call to run it many times in one
// process. Not part of the program itself.
#pragma once

#include "platform/platform_memory.h"

namespace bocal {

// One whole run of the program, from start-up to its exit, on the memory
// platform made from `setup`.
platform::memory::Result runInMemory(const platform::memory::Setup& setup);

}  // namespace bocal
