// The frame around the main sequence: start-up, and the processor-exception
// guard that ends the run with its report.
#pragma once

namespace bocal {

// Start-up: records which standard streams are open (holding an absent one so
// that nothing the program opens takes its place), resets the floating-point
// unit, and gives the run fresh state: every channel in one call, the end
// sequence and the monitor.
void startUp();

// Runs `mainSequence` inside the processor-exception guard (access violation,
// illegal instruction, stack overflow). If the main sequence returns, the end
// sequence runs.
[[noreturn]] void runGuarded(void (*mainSequence)());

}  // namespace bocal
