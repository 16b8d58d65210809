// The bocal correction program: proposes new bocal dimensions from measured
// intonation deviations and a table of sensitivities.
#include "app/program.h"

int main() {
  // The program takes no arguments; any given are ignored.
  bocal::runProgram();
}
