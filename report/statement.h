// The step of the main sequence being executed. The main sequence enters
// each step before its channel operation, and nothing else enters one; a
// report names the step it finds here: the location line of a run-time
// report ("at or near line 46") and that of a processor-exception report.
// No statement number is passed down through the calls of a step. The one
// report that names another step carries it (ErrorReport::statement): a
// refused screen write, whose line was written at an earlier step.
#pragma once

#include <cstdint>

namespace bocal {

// Notes the step the main sequence is executing. A plain store: the
// processor-exception handler reads it where the fault struck.
void enterStatement(std::int32_t statement) noexcept;

std::int32_t currentStatement() noexcept;

}  // namespace bocal
