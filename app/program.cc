#include "app/program.h"

#include "app/main_sequence.h"
#include "runtime/start_up.h"
#include "textio/bindings/read_reals.h"

namespace bocal {

void runProgram() {
  startUp();
  forgetReadPositions();
  runGuarded(runMainSequence);
}

}  // namespace bocal
