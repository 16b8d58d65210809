// What every whole run must leave on its standard streams, whatever its
// input: the screen in whole CR LF lines, the message channel in the lines
// of run-time reports. Shared by the refusal sweep and the whole-program
// fuzzer.
#pragma once

#include <string>
#include <string_view>

namespace bocal::testing {

// Empty when `out` is whole CR LF lines but for its last, which may lack its
// line end (on a console, `console`, a carriage return comes first, unless
// nothing was written: each line end is written before the next line);
// otherwise what is wrong.
std::string screenProblem(std::string_view out, bool console);

// Empty when `err` is made of report lines: message lines of the catalogue,
// each followed by its record display and location line, the closing
// prompt, the line of a failure while reporting. With `cutAllowed` (a write
// on the message channel was refused) a line may stop short and the next
// line's text follow on in it. Otherwise what is wrong.
std::string messageProblem(std::string_view err, bool cutAllowed);

}  // namespace bocal::testing

namespace bocal::testing {

// The exit status the first report in `err` raises (its message's level), or
// 0 when `err` holds no message line of the catalogue.
int levelOfFirstReport(std::string_view err);

}  // namespace bocal::testing
