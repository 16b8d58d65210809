/*
 * Holds one run state; a reset overwrites it in place, so references stay valid.
 */
#include "runtime/run_state.h"

namespace bocal {

namespace {

RunState state;

}  // namespace

RunState& runState() { return state; }

void resetRunState() { state = RunState{}; }

}  // namespace bocal
