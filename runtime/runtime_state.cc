/*
 * Builds the shared run record on first use.
 */
#include "runtime/runtime_state.h"

namespace bocal {

RuntimeState& runtimeState() {
  static RuntimeState state;
  return state;
}

void raiseExitStatus(std::int32_t status) {
  RuntimeState& state = runtimeState();
  // With 16 held, a later 8 changes nothing.
  if (status > state.exitStatus) state.exitStatus = status;
}

}  // namespace bocal
