// Catches processor exceptions (access violation, illegal instruction, stack
// overflow) around the main sequence and ends the run with their report.
#pragma once

namespace bocal {

// Start-up: records which standard streams are open (holding a closed one on
// /dev/null so nothing else can take its descriptor), resets the
// floating-point unit, and makes refused writes to a closed pipe errors
// rather than a silent death.
void startUp();

// Runs `mainSequence` inside the processor-exception guard. If the main
// sequence returns, the end sequence runs.
[[noreturn]] void runGuarded(void (*mainSequence)());

}  // namespace bocal
