// The main sequence, step by step. Each channel operation carries a fixed
// statement number; a report's location line names the one whose step failed
// (" Error occurs at or near line 46 of _MAIN__   "). The map:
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

#include "app/texts.h"
#include "runtime/channels.h"
#include "runtime/end_sequence.h"
#include "runtime/run_state.h"
#include "runtime/table_file.h"
#include "solver/correction_solver.h"
#include "textio/bindings/output_formatter.h"
#include "textio/bindings/read_reals.h"

namespace bocal {

namespace {

// Every quantity of the run, in static storage and zero at the start: a read
// that gives a target no value (a null value, a slash) leaves it at zero.
BocalValues values;

}  // namespace

const BocalValues& runValues() { return values; }

void runMainSequence() {
  configureRun();
  BocalValues& v = values;
  v = BocalValues{};

  connectTableFile(kTableChannel, kTableFileName, 25);
  readReals(kTableChannel, 28, v.sdd0, 6);
  readReals(kTableChannel, 29, v.sddL, 6);
  readReals(kTableChannel, 30, v.sdl, 6);

  OutputFormatter::writeLine(32, texts::kAskDeviations);
  OutputFormatter::writeLine(34, texts::kNoteNames);
  OutputFormatter::writeLine(36, texts::kWithInitialBocal);
  readReals(kKeyboardChannel, 38, v.dev, 6);

  OutputFormatter::writeLine(40, texts::kAskDimensions);
  OutputFormatter::writeLine(42, texts::kMeasuredWith);
  OutputFormatter::writeLine(44, texts::kAskSmallEnd);
  readReals(kKeyboardChannel, 46, &v.d0, 1);
  OutputFormatter::writeLine(47, texts::kAskLargeEnd);
  readReals(kKeyboardChannel, 49, &v.dL, 1);
  OutputFormatter::writeLine(50, texts::kAskLength);
  readReals(kKeyboardChannel, 52, &v.l, 1);

  CorrectionSolver solver(v);
  solver.accumulate();
  OutputFormatter::writeLine(78, texts::kRightHandSides, {v.B1, v.B2, v.B3});
  solver.eliminate();
  OutputFormatter::writeLine(85, texts::kDeterminant, {v.deter});
  solver.solve();
  OutputFormatter::writeLine(92, texts::kCorrections, {v.dl, v.ddL, v.dd0});
  solver.applyCorrections();
  OutputFormatter::writeLine(98, texts::kSeparator);
  OutputFormatter::writeLine(100, texts::kOptimalTitle);
  OutputFormatter::writeLine(102, texts::kOptimalSmallEnd, {v.d0opt});
  OutputFormatter::writeLine(104, texts::kOptimalLargeEnd, {v.dLopt});
  OutputFormatter::writeLine(106, texts::kOptimalLength, {v.lopt});
  OutputFormatter::writeLine(109, texts::kPredictedTitle);
  OutputFormatter::writeLine(111, texts::kNoteNames);
  solver.predict();
  OutputFormatter::writeLine(117, texts::kPredictedCents, v.pred);
  OutputFormatter::writeLine(119, texts::kSeparator);

  enterStatement(120);
  stopRun();
}

}  // namespace bocal
