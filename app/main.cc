// The bocal correction program: proposes new bocal dimensions from measured
// intonation deviations and a table of sensitivities.
#include "app/main_sequence.h"
#include "runtime/start_up.h"

int main() {
  // The program takes no arguments; any given are ignored.
  bocal::startUp();
  bocal::runGuarded(bocal::runMainSequence);
}
