#include "app/main_sequence.h"

#include "app/texts.h"
#include "runtime/channels.h"
#include "runtime/run_control.h"
#include "runtime/runtime_state.h"
#include "runtime/table_file.h"
#include "solver/correction_solver.h"
#include "textio/channels/output_formatter.h"
#include "textio/channels/read_reals.h"

#include <initializer_list>
#include <span>

namespace bocal {

namespace {

// Every quantity of the run, in static storage and zero at the start: a read
// that gives a target no value (a null value, a slash) leaves it at zero.
BocalValues values;

void write(std::int32_t statement, LineDescription line, std::initializer_list<float> fields = {}) {
  enterStatement(statement);
  OutputFormatter::writeLine(statement, line, std::span<const float>(fields.begin(), fields.size()));
}

void write(std::int32_t statement, LineDescription line, std::span<const float> fields) {
  enterStatement(statement);
  OutputFormatter::writeLine(statement, line, fields);
}

void read(std::int32_t channel, std::int32_t statement, float* targets, std::size_t count) {
  enterStatement(statement);
  readReals(channel, statement, targets, count);
}

}  // namespace

void runMainSequence() {
  configureRun();
  BocalValues& v = values;

  enterStatement(25);
  connectTableFile(kTableChannel, kTableFileName, 25);
  read(kTableChannel, 28, v.sdd0, 6);
  read(kTableChannel, 29, v.sddL, 6);
  read(kTableChannel, 30, v.sdl, 6);

  write(32, texts::kAskDeviations);
  write(34, texts::kNoteNames);
  write(36, texts::kWithInitialBocal);
  read(kKeyboardChannel, 38, v.dev, 6);

  write(40, texts::kAskDimensions);
  write(42, texts::kMeasuredWith);
  write(44, texts::kAskSmallEnd);
  read(kKeyboardChannel, 46, &v.d0, 1);
  write(47, texts::kAskLargeEnd);
  read(kKeyboardChannel, 49, &v.dL, 1);
  write(50, texts::kAskLength);
  read(kKeyboardChannel, 52, &v.l, 1);

  CorrectionSolver solver(v);
  solver.accumulate();
  write(78, texts::kRightHandSides, {v.B1, v.B2, v.B3});
  solver.eliminate();
  write(85, texts::kDeterminant, {v.deter});
  solver.solve();
  write(92, texts::kCorrections, {v.dl, v.ddL, v.dd0});
  solver.applyCorrections();
  write(98, texts::kSeparator);
  write(100, texts::kOptimalTitle);
  write(102, texts::kOptimalSmallEnd, {v.d0opt});
  write(104, texts::kOptimalLargeEnd, {v.dLopt});
  write(106, texts::kOptimalLength, {v.lopt});
  write(109, texts::kPredictedTitle);
  write(111, texts::kNoteNames);
  solver.predict();
  write(117, texts::kPredictedCents, std::span<const float>(v.pred));
  write(119, texts::kSeparator);

  enterStatement(120);
  stopRun();
}

}  // namespace bocal
