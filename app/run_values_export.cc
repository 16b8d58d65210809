// The run's quantities for the web page, in the WebAssembly build only: the
// page's host calls bocal_values after a run (ended, waiting for a line, or
// stopped by a trap) and reads, at the address it returns, the values the
// program itself read from the table file and the keyboard, so that the page
// never has to read the typed answers a second time, its own way.
//
// The page reads the first 27 reals of BocalValues at fixed offsets, little
// endian (web/src/host/run-program.js): sdd0, sddL, sdl and dev, six each, then d0,
// dL and l. The assertions below hold that layout in place.
#include <cstddef>

#include "app/main_sequence.h"
#include "solver/correction_solver.h"

namespace bocal {
namespace {

constexpr std::size_t kReal = sizeof(float);
static_assert(kReal == 4, "the page reads each value as a 32-bit real");
static_assert(offsetof(BocalValues, sdd0) == 0 * kReal);
static_assert(offsetof(BocalValues, sddL) == 6 * kReal);
static_assert(offsetof(BocalValues, sdl) == 12 * kReal);
static_assert(offsetof(BocalValues, dev) == 18 * kReal);
static_assert(offsetof(BocalValues, d0) == 24 * kReal);
static_assert(offsetof(BocalValues, dL) == 25 * kReal);
static_assert(offsetof(BocalValues, l) == 26 * kReal);
static_assert(kNoteCount == 6);

}  // namespace
}  // namespace bocal

// Returns nothing but an address, and touches neither the stack nor the run's
// state: the host may call it after a trap.
extern "C" __attribute__((export_name("bocal_values"))) const bocal::BocalValues* bocalValues() {
  return &bocal::runValues();
}
