// The program's own control flow: table, dialogue, correction, report.
#pragma once

namespace bocal {

// Runs the whole dialogue once and ends the run with the normal stop.
void runMainSequence();

}  // namespace bocal
