// One run of the program, from start-up to the exit: what the process entry
// calls, and what a test calls to run the whole program again in one process.
#pragma once

namespace bocal {

// Start-up with fresh run state, the main sequence inside the
// processor-exception guard, then the end sequence; ends with the exit of
// the platform.
[[noreturn]] void runProgram();

}  // namespace bocal
