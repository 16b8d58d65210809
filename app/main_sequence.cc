// The main sequence, step by step. Each step enters its fixed statement
// number before its channel operation; a report's location line names the
// step being executed (" Error occurs at or near line 46 of _MAIN__   "), or,
// for a refused screen write, the step whose line was refused. The map:
//
//   25  connect the table file quenvartis.dat (created empty when missing)
//   28  read sdd0, the table's first row (the file is opened here)
//   29  read sddL, the second row
//   30  read sdl, the third row
//   32  write "donner les ecarts de justesse mesures en cents"
//   34  write the note names
//   36  write "avec le bocal initial "
//   38  read dev, the six deviations, from the keyboard
//   40  write "donner en mm les dimensions actuelles du bocal,"
//   42  write "celui avec lequel la justesse a ete mesuree"
//   44  write the small-end prompt
//   46  read d0
//   47  write the large-end prompt
//   49  read dL
//   50  write the length prompt
//   52  read l
//   78  write B1, B2, B3 (after accumulate)
//   85  write deter (after eliminate)
//   92  write dl, ddL, dd0 (after solve)
//   98  write the separator (after applyCorrections)
//  100  write the optimal-bocal title
//  102  write d0opt
//  104  write dLopt
//  106  write lopt
//  109  write the predicted-deviations title
//  111  write the note names again
//  117  write pred (after predict)
//  119  write the separator again
//  120  normal stop: the end sequence, with the closing prompt
#include "app/main_sequence.h"

#include <span>

#include "app/texts.h"
#include "channels/keyboard.h"
#include "channels/output_formatter.h"
#include "channels/table_file.h"
#include "report/statement.h"
#include "runtime/end_sequence.h"
#include "solver/correction_solver.h"

namespace bocal {

namespace {

// Every quantity of the run, in static storage and zero at the start: a read
// that gives a target no value (a null value, a slash) leaves it at zero.
BocalValues values;

// Enters the step at `statement`, the one every report of its operation
// names, and gives the channel the operation runs on.
template <class Channel>
Channel& at(std::int32_t statement, Channel& channel) {
  enterStatement(statement);
  return channel;
}

}  // namespace

const BocalValues& runValues() { return values; }

void runMainSequence() {
  configureRun();
  BocalValues& v = values;
  v = BocalValues{};
  OutputFormatter out;
  TableFile& table = tableFile();
  Keyboard& in = keyboard();

  at(25, table).connectTableFile(kTableFileName);
  at(28, table).readReals(v.sdd0);
  at(29, table).readReals(v.sddL);
  at(30, table).readReals(v.sdl);

  at(32, out).writeLine(texts::kAskDeviations);
  at(34, out).writeLine(texts::kNoteNames);
  at(36, out).writeLine(texts::kWithInitialBocal);
  at(38, in).readReals(v.dev);

  at(40, out).writeLine(texts::kAskDimensions);
  at(42, out).writeLine(texts::kMeasuredWith);
  at(44, out).writeLine(texts::kAskSmallEnd);
  at(46, in).readReals(std::span(&v.d0, 1));
  at(47, out).writeLine(texts::kAskLargeEnd);
  at(49, in).readReals(std::span(&v.dL, 1));
  at(50, out).writeLine(texts::kAskLength);
  at(52, in).readReals(std::span(&v.l, 1));

  CorrectionSolver solver(v);
  solver.accumulate();
  at(78, out).writeLine(texts::kRightHandSides, {v.B1, v.B2, v.B3});
  solver.eliminate();
  at(85, out).writeLine(texts::kDeterminant, {v.deter});
  solver.solve();
  at(92, out).writeLine(texts::kCorrections, {v.dl, v.ddL, v.dd0});
  solver.applyCorrections();
  at(98, out).writeLine(texts::kSeparator);
  at(100, out).writeLine(texts::kOptimalTitle);
  at(102, out).writeLine(texts::kOptimalSmallEnd, {v.d0opt});
  at(104, out).writeLine(texts::kOptimalLargeEnd, {v.dLopt});
  at(106, out).writeLine(texts::kOptimalLength, {v.lopt});
  at(109, out).writeLine(texts::kPredictedTitle);
  at(111, out).writeLine(texts::kNoteNames);
  solver.predict();
  at(117, out).writeLine(texts::kPredictedCents, v.pred);
  at(119, out).writeLine(texts::kSeparator);

  enterStatement(120);
  stopRun();
}

}  // namespace bocal
