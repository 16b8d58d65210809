#include "runtime/monitor.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "channels/message_channel.h"
#include "platform/platform.h"
#include "report/kept_bytes.h"
#include "report/message_catalogue.h"
#include "report/report_lines.h"
#include "report/statement.h"

namespace bocal {

namespace {

struct MonitorState {
  std::int32_t exitStatus = 0;
  bool ending = false;
  // The message of the report written, once there is one, and its facts.
  std::optional<Message> reported{};
  ReportFacts facts{};
};

MonitorState monitor;

// Writes the pieces of a reported line on the message channel as they come.
// A long line kept in a file is copied from there by the system, as long as
// the channel takes such copies.
class MessagePieces final : public PieceSink {
 public:
  bool take(std::string_view piece) override { return messageChannel().write(piece); }

  std::uint64_t takeKept(const KeptBytes& kept) override {
    if (!copies_) return 0;
    const std::uint64_t copied = messageChannel().copy(kept);
    if (copied == 0) copies_ = false;
    return copied;
  }

 private:
  bool copies_ = true;
};

// Writes the pieces of an insert taken from the line, in lower case.
class LowerCasePieces final : public PieceSink {
 public:
  bool take(std::string_view piece) override { return messageChannel().write(lowerCase(piece)); }
};

// The first line of a report. An insert taken from a line too long to hold is copied
// out of the line in pieces between the parts of the text around it.
bool writeFirstLine(const ErrorReport& report) {
  const ErrorReport::TokenInLine& token = report.longToken;
  if (token.in == nullptr) return messageChannel().writeLine(messageLine(report));
  const MessageLineParts parts = messageLineParts(report);
  if (!messageChannel().write(parts.before)) return false;
  MessagePieces asRead;
  LowerCasePieces inLowerCase;
  PieceSink& pieces = parts.insertInLowerCase ? static_cast<PieceSink&>(inLowerCase) : asRead;
  if (token.in->copy(token.begin, token.end, pieces) == LineCopy::Refused) return false;
  return messageChannel().writeLine(parts.after);
}

// The blanks of the mark line are written from one buffer of this size.
constexpr std::size_t kBlankPiece = std::size_t{1} << 20;

// The record display under the message line. Returns false as soon as a
// write is refused, so that the rest of the report is dropped.
bool writeRecordDisplay(const ErrorReport& report, RecordDisplay display) {
  if (display == RecordDisplay::None || report.line == nullptr) return true;
  const bool marked = display == RecordDisplay::PositionMark && report.hasPosition;
  if (marked && !messageChannel().writeLine(positionLine(report.position))) return false;
  // The input line may be longer than memory: it is copied out in pieces
  // from where the line source keeps it. When it cannot be got back whole,
  // the part that is known is shown.
  MessagePieces pieces;
  if (report.line->copy(0, report.line->length(), pieces) == LineCopy::Refused) return false;
  if (!messageChannel().write("\n")) return false;
  if (!marked) return true;
  // The mark stands under the failing character, however far along the line.
  const std::string blanks(
      static_cast<std::size_t>(std::min<std::int64_t>(std::max<std::int64_t>(report.position, 0),
                                                      static_cast<std::int64_t>(kBlankPiece))),
      ' ');
  for (std::int64_t left = report.position; left > 0;) {
    const std::size_t piece = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(blanks.size())));
    if (!messageChannel().write(std::string_view(blanks).substr(0, piece))) return false;
    left -= static_cast<std::int64_t>(piece);
  }
  return messageChannel().writeLine("?");
}

void writeLines(const ErrorReport& report, const MessageRow& row) {
  if (!writeFirstLine(report)) return;
  if (!writeRecordDisplay(report, row.display)) return;
  if (!monitor.ending) {
    messageChannel().writeLine(locationLine(report.statement.value_or(currentStatement())));
  }
}

// Raises the exit status to `status` if it is higher; it is never lowered.
void raiseExitStatus(std::int32_t status) noexcept {
  monitor.exitStatus = std::max(monitor.exitStatus, status);
}

// An error while the end sequence of another report runs is not reported
// normally: one line straight on the console, and the worst exit status.
void failWhileReporting() {
  raiseExitStatus(static_cast<std::int32_t>(Level::U));
  const std::string_view line = fixedText(FixedText::FailureWhileReporting);
  if (!platform::writeToConsole(line)) messageChannel().write(line);
}

}  // namespace

void startMonitor() noexcept { monitor = MonitorState{}; }

std::int32_t exitStatus() noexcept { return monitor.exitStatus; }

void markRunEnding() noexcept { monitor.ending = true; }

bool runEnding() noexcept { return monitor.ending; }

ReportFacts reportFacts() noexcept { return monitor.facts; }

bool writeReport(const ErrorReport& report) {
  if (monitor.reported == report.message) return false;
  if (monitor.reported.has_value()) {
    failWhileReporting();
    return false;
  }
  const MessageRow& row = messageRow(report.message);
  raiseExitStatus(static_cast<std::int32_t>(row.level));
  monitor.reported = report.message;
  monitor.facts = {row.number, report.channel, report.statement.value_or(currentStatement()),
                   report.message == Message::InvalidCharacter && !report.insert.empty()
                       ? static_cast<unsigned char>(report.insert[0])
                       : -1};
  writeLines(report, row);
  return true;
}

void writeErrorSummary() {
  // Called from the processor-exception handler: a fixed text, a plain write.
  messageChannel().write(fixedText(FixedText::ErrorSummary));
}

}  // namespace bocal
