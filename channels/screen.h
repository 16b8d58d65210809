// Channel 6, the screen: standard output, and its LineWriter, which takes
// each line the OutputFormatter builds (channels/output_formatter.h).
//
// Screen lines wait in the program and go out in one write when an
// operation of another channel begins (a read, the table file's connection:
// the prompts are on the screen before the program waits for an answer, and
// nothing is left waiting when that operation reports a fault), and when the
// run ends. The order in which the user sees screen and messages stays that
// of the statements, on a console, a pipe or a file, and a report never
// has to send screen lines first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "channels/channel_stream.h"
#include "report/error_report.h"

namespace bocal {

class LineWriter {
 public:
  // Start-up: whether standard output was given, and where a refused write
  // is raised. Nothing is waiting afterwards and no line is pending.
  void reset(bool present, ErrorSink& sink) noexcept;

  // Whether standard output is a console: asked of the system once, at the
  // first question (the first line), and the same answer afterwards.
  bool isConsole() { return stream_.isConsole(); }

  // Renders the line control of `line` (its first character) against the
  // pending line and takes the line for the step being executed; it is then
  // the pending line (LinePending).
  void writeLine(std::string_view line);

  // Writes the waiting lines. A refused write (or an absent standard output)
  // comes back as its report: unit 6, naming the step of the first line not
  // written whole (ErrorReport::statement), as if the lines after it had
  // never been written; the step being executed stays as it is. Nothing
  // waits afterwards.
  std::optional<ErrorReport> flush();

  // flush(), raising a refusal: what a read operation does first.
  void flushOrRaise();

  // Before a report: when standard output is a console, ends a pending line,
  // so that the report starts on a line of its own. Nothing is waiting by
  // then; a refusal is not reported.
  void endPendingLine();

  // Writes what waits and the line end of a pending line (CR LF), without a
  // report of a refusal: on the way out of the run, and from the
  // processor-exception handler, where nothing is allocated.
  void endLine();

  // Writes what waits, without a report of a refusal: for the
  // processor-exception handler, before its report.
  void writeWaitingLines();

 private:
  // Where each waiting line ends in the waiting bytes, and the step that
  // wrote it.
  struct WaitingLine {
    std::size_t end = 0;
    std::int32_t statement = 0;
  };
  // The main sequence writes at most a few dozen lines between two read
  // operations; past this many the lines waiting go out first.
  static constexpr std::size_t kMostWaitingLines = 64;

  // Writes the waiting bytes; returns the step of the first line not written
  // whole, or 0 when all went out. Either way nothing waits afterwards.
  std::int32_t writeWaiting();

  ChannelStream stream_{platform::StandardStream::Output};
  bool linePending_ = false;  // LinePending: the last line has not been ended yet
  ErrorSink* sink_ = nullptr;
  std::string waiting_;  // screen bytes not yet written
  std::array<WaitingLine, kMostWaitingLines> lines_{};
  std::size_t lineCount_ = 0;
};

// The screen's line writer.
LineWriter& screen() noexcept;

}  // namespace bocal
