/*
 * Start-up comes first, so the guarded main sequence begins on fresh state.
 */
#include "app/program.h"

#include "app/main_sequence.h"
#include "runtime/start_up.h"

namespace bocal {

void runProgram() {
  startUp();
  runGuarded(runMainSequence);
}

}  // namespace bocal
