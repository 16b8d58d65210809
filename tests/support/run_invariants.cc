#include "tests/support/run_invariants.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "report/message_catalogue.h"

namespace bocal::testing {

namespace {

bool allDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `line` is the text of `row` with its inserts filled in: the channel
// as two characters, a text insert as any text (without capitals where it is
// shown in lower case).
bool matchesRow(std::string_view line, std::string_view text) {
  std::size_t at = 0;  // in line
  while (!text.empty()) {
    const std::size_t open = text.find('{');
    if (open == std::string_view::npos) return line.substr(at) == text;
    if (line.substr(at, open) != text.substr(0, open)) return false;
    at += open;
    const std::size_t close = text.find('}', open);
    const std::string_view name = text.substr(open + 1, close - open - 1);
    text.remove_prefix(close + 1);
    if (name == "channel") {
      if (line.size() < at + 2) return false;
      at += 2;
      continue;
    }
    // A text insert: the rest of the text must follow somewhere after it.
    const std::string_view rest = text.substr(0, text.find('{'));
    std::size_t end = rest.empty() ? line.size() : line.find(rest, at);
    if (rest == text) end = line.size() >= rest.size() ? line.size() - rest.size() : 0;
    if (end == std::string_view::npos || end < at) return false;
    if (name == "insert in lower case") {
      for (std::size_t i = at; i < end; ++i) {
        if (line[i] >= 'A' && line[i] <= 'Z') return false;
      }
    }
    at = end;
  }
  return at == line.size();
}

// The catalogue row whose message line `line` is, or nullptr.
const MessageRow* messageRowOf(std::string_view line) {
  for (const MessageRow& row : kMessageCatalogue) {
    if (matchesRow(line, row.text)) return &row;
  }
  return nullptr;
}

bool isLocationLine(std::string_view line) {
  constexpr std::string_view kHead = " Error occurs at or near line ";
  constexpr std::string_view kTail = " of _MAIN__   ";
  return line.size() > kHead.size() + kTail.size() && line.starts_with(kHead) &&
         line.ends_with(kTail) &&
         allDigits(line.substr(kHead.size(), line.size() - kHead.size() - kTail.size()));
}

bool isPositionLine(std::string_view line) {
  constexpr std::string_view kHead = "(the relative position causing an error in a record = ";
  constexpr std::string_view kTail = " )";
  if (!line.starts_with(kHead) || !line.ends_with(kTail) ||
      line.size() <= kHead.size() + kTail.size())
    return false;
  std::string_view number = line.substr(kHead.size(), line.size() - kHead.size() - kTail.size());
  if (number.starts_with('-')) number.remove_prefix(1);
  return allDigits(number);
}

// The line of a failure while reporting, without its line end.
std::string_view failureWhileReportingLine() {
  std::string_view line = fixedText(FixedText::FailureWhileReporting);
  line.remove_suffix(1);
  return line;
}

bool isMarkLine(std::string_view line) {
  return line.ends_with('?') && line.find_first_not_of(' ') == line.size() - 1;
}

// What may come next.
enum class Expect { Report, Position, Record, Mark, Location };

// A line that starts something on its own: what a cut line may end in.
bool startsAnew(std::string_view line) {
  return messageRowOf(line) != nullptr || line == "Program Completed" ||
         line == "Press Enter to Continue." || line == failureWhileReportingLine() ||
         isLocationLine(line);
}

}  // namespace

std::string screenProblem(std::string_view out, bool console) {
  // The program's first line is an ordinary one: on a console it starts with
  // a carriage return (its line feed comes before the next line), elsewhere
  // with its text.
  if (console && !out.empty()) {
    if (!out.starts_with('\r')) return "a console's first line without its carriage return";
    out.remove_prefix(1);
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\n' && (i == 0 || out[i - 1] != '\r'))
      return "a line feed without a carriage return at byte " + std::to_string(i);
    if (out[i] == '\r' && (i + 1 == out.size() || out[i + 1] != '\n'))
      return "a carriage return without a line feed at byte " + std::to_string(i);
  }
  return {};
}

std::string messageProblem(std::string_view err, bool cutAllowed) {
  std::vector<std::string_view> lines;
  while (!err.empty()) {
    const std::size_t end = err.find('\n');
    if (end == std::string_view::npos) {
      if (!cutAllowed) return "the last line has no line end: " + std::string(err.substr(0, 80));
      lines.push_back(err);
      break;
    }
    lines.push_back(err.substr(0, end));
    err.remove_prefix(end + 1);
  }
  Expect expect = Expect::Report;
  bool marked = false;  // the record display ends with a mark line
  for (const std::string_view& line : lines) {
    // A report carries its line only when it has one, with a position only
    // when it is known; its location line is left out in the end sequence.
    if (expect == Expect::Position) {
      if (marked && isPositionLine(line)) {
        expect = Expect::Record;
        continue;
      }
      marked = false;
      expect = isLocationLine(line) ? Expect::Location : Expect::Record;
    }
    if (expect == Expect::Record) {
      // The input line: any text.
      expect = marked ? Expect::Mark : Expect::Location;
      continue;
    }
    if (expect == Expect::Mark) {
      if (isMarkLine(line)) {
        expect = Expect::Location;
        continue;
      }
      if (!cutAllowed) return "no mark line under the record: " + std::string(line.substr(0, 80));
    }
    if (isLocationLine(line) && expect == Expect::Location) {
      expect = Expect::Report;
      continue;
    }
    if (const MessageRow* row = messageRowOf(line); row != nullptr) {
      marked = row->display == RecordDisplay::PositionMark;
      // A report carries its line only when it has one: the display may be
      // absent, and the location line too (in the end sequence).
      switch (row->display) {
        case RecordDisplay::None:
          expect = Expect::Location;
          break;
        case RecordDisplay::PositionMark:
        case RecordDisplay::LineOnly:
          expect = Expect::Position;
          break;
      }
      continue;
    }
    if (line == "Program Completed" || line == "Press Enter to Continue." ||
        line == failureWhileReportingLine()) {
      expect = Expect::Report;
      continue;
    }
    if (cutAllowed) {
      bool anew = false;
      for (std::size_t from = 1; from < line.size() && !anew; ++from) {
        anew = startsAnew(line.substr(from));
      }
      if (anew || &line == &lines.back()) {
        expect = Expect::Report;
        continue;
      }
    }
    return "not a line of a report: " + std::string(line.substr(0, 80));
  }
  return {};
}

}  // namespace bocal::testing

namespace bocal::testing {

int levelOfFirstReport(std::string_view err) {
  while (!err.empty()) {
    const std::size_t end = err.find('\n');
    if (const MessageRow* row = messageRowOf(err.substr(0, end)); row != nullptr)
      return static_cast<int>(row->level);
    if (end == std::string_view::npos) break;
    err.remove_prefix(end + 1);
  }
  return 0;
}

}  // namespace bocal::testing
