// The program's own control flow: table, dialogue, correction, report.
#pragma once

#include "solver/correction_solver.h"

namespace bocal {

// Runs the whole dialogue once and ends the run with the normal stop.
void runMainSequence();

// The quantities of the run in progress, or of the last run once it has
// ended (however it ended): what it read and what it computed, as they stand
// in the program's own storage. A run starts them at zero.
const BocalValues& runValues();

}  // namespace bocal
