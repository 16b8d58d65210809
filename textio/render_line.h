// The bytes that one screen line becomes on standard output: line control by
// the first character, and the line end of the previous line written only now.
#pragma once

#include <string>
#include <string_view>

namespace bocal {

// `line` is one output line whose first character is its line-control
// character; `linePending` says whether the previous screen line is still
// waiting for its line end; `console` selects the variant of an interactive
// console (else a file or a pipe). Afterwards a line is always pending.
//
//   first character       line pending      console, none pending   file, none pending
//   blank, ".", others    LF                CR                      (removed)
//   "0"                   LF LF             LF                      LF
//   "1"                   LF FF             FF                      FF
//   "+"                   CR                CR                      (removed)
//
// A single-character line that finds no line pending is written unchanged. An
// empty line writes only the pending line end, if any. Every LF of the result
// is written as CR LF, so " sur les notes" after a pending line gives
// "\r\nsur les notes".
std::string renderLine(std::string_view line, bool linePending, bool console);

// The same bytes, appended to `bytes` (the screen's own buffer, which then
// needs no new memory per line).
void appendRenderedLine(std::string& bytes, std::string_view line, bool linePending, bool console);

}  // namespace bocal
