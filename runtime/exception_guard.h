// Catches processor exceptions (access violation, illegal instruction, stack
// overflow) around the main sequence and ends the run with their report.
#pragma once

namespace bocal {

// Start-up: records which standard streams are open (holding an absent one so
// that nothing the program opens takes its place) and resets the
// floating-point unit.
void startUp();

// Runs `mainSequence` inside the processor-exception guard. If the main
// sequence returns, the end sequence runs.
[[noreturn]] void runGuarded(void (*mainSequence)());

}  // namespace bocal
