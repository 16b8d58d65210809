#include "channels/screen.h"

#include <cerrno>

#include "channels/channel_numbers.h"
#include "platform/platform.h"
#include "report/io_error_insert.h"
#include "report/statement.h"
#include "textio/render_line.h"

namespace bocal {

namespace {

LineWriter theScreen;

}  // namespace

LineWriter& screen() noexcept { return theScreen; }

void LineWriter::reset(bool present, ErrorSink& sink) noexcept {
  stream_.reset(present);
  linePending_ = false;
  sink_ = &sink;
  waiting_.clear();
  lineCount_ = 0;
}

void LineWriter::writeLine(std::string_view line) {
  if (lineCount_ == kMostWaitingLines) flushOrRaise();
  appendRenderedLine(waiting_, line, linePending_, isConsole());
  lines_[lineCount_++] = {waiting_.size(), currentStatement()};
  linePending_ = true;
}

std::int32_t LineWriter::writeWaiting() {
  if (waiting_.empty()) return 0;
  // A standard output that was absent at start-up is held on the null device;
  // a write there would vanish, so it is refused like any other.
  const platform::Transfer written = stream_.present()
                                         ? platform::writeAllCounted(stream_.handle(), waiting_)
                                         : platform::Transfer{0, EBADF};
  std::int32_t failedAt = 0;
  if (written.error != 0) {
    for (std::size_t i = 0; i < lineCount_; ++i) {
      if (lines_[i].end > written.count) {
        failedAt = lines_[i].statement;
        break;
      }
    }
  }
  waiting_.clear();
  lineCount_ = 0;
  return failedAt;
}

std::optional<ErrorReport> LineWriter::flush() {
  const std::int32_t failedAt = writeWaiting();
  if (failedAt == 0) return std::nullopt;
  // The failed line's bytes held the line end of the line before it, and the
  // lines after it never reached the screen: no line is pending, so the
  // report does not end one a second time.
  linePending_ = false;
  ErrorReport refused = ErrorReport::ioError(kScreenChannel, cLibraryInsert("fwrite"));
  refused.statement = failedAt;
  return refused;
}

void LineWriter::flushOrRaise() {
  if (std::optional<ErrorReport> refused = flush()) raiseReport(*sink_, *refused);
}

void LineWriter::endPendingLine() {
  if (isConsole()) endLine();
}

void LineWriter::endLine() {
  // The line end goes out with what waits. From the processor-exception
  // handler nothing waits any more, and two bytes fit in the string's own
  // room: nothing is allocated there.
  if (linePending_) {
    linePending_ = false;
    waiting_.append("\r\n");
  }
  writeWaitingLines();
}

void LineWriter::writeWaitingLines() { (void)writeWaiting(); }

}  // namespace bocal
