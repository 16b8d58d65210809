// What the web page's host reads of a run, in the WebAssembly build only, so
// that the page learns how the run stands from the program's memory and never
// from the texts it writes. After a run (ended, waiting for a line, or
// stopped by a trap) the host calls
//   bocal_values  the address of the run's quantities: what the program read
//                 from the table file and the keyboard, what the solver made
//                 of them and the proposal (BocalValues, 32-bit reals, little
//                 endian, in the order of web/src/quantities.js);
//   bocal_state   the address of seven 32-bit integers: the step being
//                 executed, whether the end sequence has begun, the exit
//                 status so far, and the run's report: its catalogue number
//                 (0 while there is none), the unit and the step it names,
//                 and the byte of an invalid character (else -1);
// and, for the proposal's values as the report prints them,
//   bocal_format_fixed  the program's own fixed-point field of one of them.
// The assertions below hold the layout the page reads in place.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/main_sequence.h"
#include "report/statement.h"
#include "runtime/monitor.h"
#include "solver/correction_solver.h"
#include "textio/numeric_field.h"

namespace bocal {
namespace {

constexpr std::size_t kReal = sizeof(float);
static_assert(kReal == 4, "the page reads each value as a 32-bit real");
static_assert(kNoteCount == 6);
// What the program read.
static_assert(offsetof(BocalValues, sdd0) == 0 * kReal);
static_assert(offsetof(BocalValues, sddL) == 6 * kReal);
static_assert(offsetof(BocalValues, sdl) == 12 * kReal);
static_assert(offsetof(BocalValues, dev) == 18 * kReal);
static_assert(offsetof(BocalValues, d0) == 24 * kReal);
static_assert(offsetof(BocalValues, dL) == 25 * kReal);
static_assert(offsetof(BocalValues, l) == 26 * kReal);
// What the solver made of it.
static_assert(offsetof(BocalValues, B1) == 27 * kReal);
static_assert(offsetof(BocalValues, B2) == 28 * kReal);
static_assert(offsetof(BocalValues, B3) == 29 * kReal);
static_assert(offsetof(BocalValues, deter) == 30 * kReal);
static_assert(offsetof(BocalValues, dl) == 31 * kReal);
static_assert(offsetof(BocalValues, ddL) == 32 * kReal);
static_assert(offsetof(BocalValues, dd0) == 33 * kReal);
static_assert(offsetof(BocalValues, d0opt) == 34 * kReal);
static_assert(offsetof(BocalValues, dLopt) == 35 * kReal);
static_assert(offsetof(BocalValues, lopt) == 36 * kReal);
static_assert(offsetof(BocalValues, pred) == 37 * kReal);
static_assert(sizeof(BocalValues) == 43 * kReal);

struct RunState {
  std::int32_t statement;
  std::int32_t ending;
  std::int32_t status;
  std::int32_t reported;
  std::int32_t reportedChannel;
  std::int32_t reportedStatement;
  std::int32_t reportedCharacter;
};
static_assert(sizeof(RunState) == 28, "the page reads seven 32-bit integers");

RunState state;

// The widest field the program's formatter makes, and its end.
char field[256];

}  // namespace
}  // namespace bocal

// The first two return nothing but an address, after plain loads and stores
// of static storage: the host may call them after a trap, where the stack
// may be gone.
extern "C" __attribute__((export_name("bocal_values"))) const bocal::BocalValues* bocalValues() {
  return &bocal::runValues();
}

extern "C" __attribute__((export_name("bocal_state"))) const bocal::RunState* bocalState() {
  const bocal::ReportFacts report = bocal::reportFacts();
  bocal::state = {bocal::currentStatement(),
                  bocal::runEnding() ? 1 : 0,
                  bocal::exitStatus(),
                  report.number,
                  report.channel,
                  report.statement,
                  report.character};
  return &bocal::state;
}

// The w characters of FixedField(w, d) of the run's real at `index` in
// BocalValues (0 to 42; w from 1 to 255, d from 0 to 255; outside that,
// nothing is written and the address is null). The value is taken from
// memory rather than passed in, so that a NaN keeps its sign and payload.
// It needs the stack: the host calls it only on a run that did not trap.
extern "C" __attribute__((export_name("bocal_format_fixed"))) const char* bocalFormatFixed(
    int index, int w, int d) {
  constexpr int kReals = static_cast<int>(sizeof(bocal::BocalValues) / sizeof(float));
  if (index < 0 || index >= kReals || w < 1 || w > 255 || d < 0 || d > 255) return nullptr;
  float value;
  std::memcpy(&value,
              reinterpret_cast<const unsigned char*>(&bocal::runValues()) +
                  static_cast<std::size_t>(index) * sizeof(float),
              sizeof value);
  bocal::formatFixed(value, w, d, bocal::field);
  bocal::field[w] = '\0';
  return bocal::field;
}
