#include "solver/correction_solver.h"

#include "solver/correction_stages.h"

namespace bocal {

// The program's solver, compiled here once, in the portable wide arithmetic.
template class BasicCorrectionSolver<WideValue>;

}  // namespace bocal
