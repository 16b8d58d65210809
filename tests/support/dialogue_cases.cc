/*
 * Builds the inputs and the exact expected outputs of whole runs from a fixture table and its
 * answers, changed a little from case to case. Successful runs are compared with a golden file or
 * with a text that report() puts together after the fixed prompts. Failing runs expect the prompts
 * cut off where the run stopped and, on standard error, a message, the location line and the
 * closing prompt. The fixtures are read when dialogueCases() is called, so a missing one throws
 * before there are cases to run.
 */
#include "tests/support/dialogue_cases.h"

#include "tests/support/fixtures.h"

namespace bocal::testing {

namespace {

// Frames the result block above and below; its length is part of the bytes compared.
const std::string kDots(39, '.');

// The arguments go in verbatim, so callers supply the padding of the fixed-width fields
// themselves: a dimension takes 12 characters, such as seven blanks and 4.250, and a cents field
// takes 6.
std::string report(const std::string& rightHandSides, const std::string& deter,
                   const std::string& corrections, const std::string& smallEnd,
                   const std::string& largeEnd, const std::string& length,
                   const std::string& cents) {
  // The results follow the prompts directly because piped answers are not echoed into the
  // program's output.
  return kPrompts + crlfLines({
                        "B1, B2, B3 = " + rightHandSides,
                        "deter=" + deter,
                        "dl= " + corrections,
                        kDots,
                        "Voila les dimensions du  bocal optimal (en mm) : ",
                        "diametre au petit bout = " + smallEnd,
                        "diametre au gros bout =  " + largeEnd,
                        "longueur du bocal =      " + length,
                        "Et voila la justesse predite avec ce bocal optimal",
                        "sur les notes  re1, fa#1,  la1,  re2, fa#2,  la2",
                        "cents       " + cents,
                        kDots,
                    });
}

// Joins the copies without a separator, so the field must bring its own blanks: six copies of a
// 6-character field make the 36 characters of the cents line.
std::string repeated(const std::string& field, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += field;
  return text;
}

}  // namespace

// The location numbers follow the order of the reads: 28, 29 and 30 for the table's rows, 38 for
// the deviations, 46 for the small-end diameter and 49 for the large-end one. A row takes six
// numbers from its line and drops the rest, so eighteen numbers on one line satisfy the first read
// and the second meets the end of the file at 29.
std::vector<ProgramCase> dialogueCases() {
  const std::string table = sourceFile("tests/fixtures/worked_example.dat");
  const std::string answers = sourceFile("tests/fixtures/worked_example.in");
  const std::string golden = sourceFile("tests/golden/worked_example.out");
  // Copied into a std::string because the expected texts are joined with +, which a string_view
  // does not support here.
  const std::string prompt(kClosingPrompt);
  // Two rows of a table, to which a case adds a third or none. A right-hand side is minus half the
  // sum of row times deviation: with -4 11 6.3 -6.9 -1.4 8.6 the first row sums to 475.425 and
  // gives -0.2377E+03. A third row of zeros makes the third side and the determinant zero, and the
  // corrections and dimensions become -NaN.
  const std::string rows12 = "48.5 44.25 39.75 52 45.5 41.25\n6.25 8.5 11.75 5.5 7.75 10.25\n";
  // A not-a-number stands at the left of its 12 characters, while numbers stand at the right.
  const std::string nan12 = "-NaN        ";

  // A failing read of typed data ends the expected output after the prompt it was answering; table
  // errors expect none, since the table is read before the first prompt. In the overflow case the
  // single-precision limit of about 3.4E+38 decides: 48.5 * 1e38 / -2 is about -2.4E+39 and prints
  // as -Inf, while 6.25 * 1e38 / -2 = -0.3125E+39 still fits. Reported character positions count
  // from zero, so position 4 in 12.5mm is the first m.
  return {
      {"extra text after the table rows",
       "48.5 44.25 39.75 52 45.5 41.25 sensibilites d0\n"
       "6.25 8.5 11.75 5.5 7.75 10.25 7 8 9\n"
       "-4.75 -4.5 -4.25 -5.5 -5 -4.5 longueur\n",
       answers, 0, golden, prompt},
      {"the table's CR LF line ends",
       "48.5 44.25 39.75 52 45.5 41.25\r\n6.25 8.5 11.75 5.5 7.75 10.25\r\n"
       "-4.75 -4.5 -4.25 -5.5 -5 -4.5\r\n",
       answers, 0, golden, prompt},
      {"eighteen numbers on one line",
       "48.5 44.25 39.75 52 45.5 41.25 6.25 8.5 11.75 5.5 7.75 10.25 -4.75 -4.5 -4.25 -5.5 -5 "
       "-4.5\n",
       answers, 12, "",
       "An end-of-file record was met during a read (unit= 7).\n" + located(29) + prompt},
      {"two-row table", rows12, answers, 12, "",
       "An end-of-file record was met during a read (unit= 7).\n" + located(30) + prompt},
      {"answers with CR LF line ends", table, "-4 11 6.3 -6.9 -1.4 8.6\r\n4.25\r\n9.5\r\n120\r\n",
       0, golden, prompt},
      // Ctrl-Z ends the typed data even with more lines behind it.
      {"Ctrl-Z after the small-end diameter", table,
       "-4 11 6.3 -6.9 -1.4 8.6\r\n4.25\r\n\x1a\r\n9.5\r\n120\r\n", 12,
       kPrompts.substr(0, kPrompts.find("longueur du bocal")),
       "An end-of-file record was met during a read (unit= 5).\n" + located(49) + prompt},
      {"deviations over two lines", table, "-4 11 6.3\n-6.9 -1.4 8.6\n4.25\n9.5\n120\n", 0, golden,
       prompt},
      // A tab ends a deviation of digits and signs as a blank does.
      {"deviations separated by tabs", table, "-4\t11\t6.3\t-6.9\t-1.4\t8.6\n4.25\n9.5\n120\n", 0,
       golden, prompt},
      // Carriage returns are no characters of the line, however many stand
      // before the wrong one.
      {"carriage returns before a wrong character", table,
       "1 2 3\n" + std::string(4096, '\r') + "4 5 x\n", 4,
       kPrompts.substr(0, kPrompts.find("donner en mm")),
       "Invalid decimal character x was detected (unit= 5).\n"
       "(the relative position causing an error in a record = 4 )\n"
       "4 5 x\n"
       "    ?\n" +
           located(38) + prompt},
      {"a slash at the deviation prompt", table, "/\n4.25\n9.5\n120\n", 0,
       report("  0.0000E+00  0.0000E+00  0.0000E+00", "  0.1529E+09",
              "  0.0000E+00 ddL  0.0000E+00 dd0 =   0.0000E+00", "       4.250", "       9.500",
              "     120.000", repeated("   0.0", 6)),
       prompt},
      {"third row of zeros", rows12 + "0 0 0 0 0 0\n", answers, 0,
       report(" -0.2377E+03 -0.9094E+02  0.0000E+00", "  0.0000E+00",
              nan12 + " ddL" + nan12 + " dd0 = " + nan12, nan12, nan12, nan12,
              repeated("-NaN  ", 6)),
       prompt},
      {"a31 is zero", "2 2 2 2 2 2\n1 2 3 4 5 6\n1 -1 1 -1 1 -1\n", answers, 0,
       report(" -0.1360E+02 -0.2695E+02  0.5900E+01", "  0.0000E+00",
              nan12 + " ddL" + nan12 + " dd0 = " + nan12, nan12, nan12, nan12,
              repeated("-NaN  ", 6)),
       prompt},
      // Only B1 overflows: infinities flow into dl, ddL and two optimal
      // dimensions, and infinity minus infinity gives the default not-a-number.
      {"a deviation that overflows B1", table, "1e38 0 0 0 0 0\n4.25\n9.5\n120\n", 0,
       report("-Inf         -0.3125E+39  0.2375E+39", "  0.1529E+09",
              "-Inf         ddL-Inf         dd0 = " + nan12, nan12, "-Inf        ", "-Inf        ",
              repeated("-NaN  ", 6)),
       prompt},
      // Sensitivities near the largest reals: the solver's products leave the
      // range of binary64 but stay within that of its wide values, so the
      // determinant is stored as an infinity, the corrections as zeros and a
      // subnormal, and the predictions are finite (in binary64 infinity
      // minus infinity would make every result from the determinant on -NaN).
      {"sensitivities near the largest reals",
       "3.19014719e+38 2.97747071e+38 2.76479423e+38 2.55211775e+38 2.33944127e+38 "
       "2.12676479e+38\n"
       "1.0633824e+38 1.48873536e+38 1.91408831e+38 2.33944127e+38 2.76479423e+38 "
       "3.19014719e+38\n"
       "-3.19014719e+38 1.0633824e+38 -3.19014719e+38 1.0633824e+38 -3.19014719e+38 "
       "1.0633824e+38\n",
       "-1 1 0.5 -0.5 -0.25 0.75\n4.25\n9.5\n120\n", 0,
       sourceFile("tests/golden/wide_exponent_range.out"), prompt},
      {"12.5mm at the small-end prompt", table, "-4 11 6.3 -6.9 -1.4 8.6\n12.5mm\n", 4,
       kPrompts.substr(0, kPrompts.find("diametre du bocal au gros")),
       "Invalid decimal character m was detected (unit= 5).\n"
       "(the relative position causing an error in a record = 4 )\n"
       "12.5mm\n"
       "    ?\n" +
           located(46) + prompt},
      {"out-of-range deviation", table, "1 2 1e39 4 5 6\n", 8,
       kPrompts.substr(0, kPrompts.find("donner en mm")),
       "Real number (1e39)is out of range (unit= 5).\n" + located(38) + prompt},
      {"quoted answer", table, "'quatre'\n", 4, kPrompts.substr(0, kPrompts.find("donner en mm")),
       "A character constant was given as a free-form input item for a numeric target (unit= "
       "5).\n" +
           located(38) + prompt},
      {"complex answer", table, "(1.0,2.0)\n", 8, kPrompts.substr(0, kPrompts.find("donner en mm")),
       "An invalid complex constant was found in free-form input data (unit= 5).\n"
       "(1.0,2.0)\n" +
           located(38) + prompt},
      {"bad repeat count in the table", "48.5 0*44.25\n", answers, 8, "",
       "An invalid repeat count was found in free-form input data (unit= 7).\n"
       "48.5 0*44.25\n" +
           located(28) + prompt},
      {"end of the typed input", table, "-4 11 6.3 -6.9 -1.4 8.6\n4.25\n", 12,
       kPrompts.substr(0, kPrompts.find("longueur du bocal")),
       "An end-of-file record was met during a read (unit= 5).\n" + located(49) + prompt},
  };
}

}  // namespace bocal::testing
