#include "textio/render_line.h"

namespace bocal {
namespace {

// What the line-control character becomes, in the three situations of the
// screen: a line still pending (both variants), none pending on a console,
// none pending in a file or pipe.
struct ControlRow {
  std::string_view pending;
  std::string_view console;
  std::string_view file;
};

constexpr ControlRow kAdvance{"\n", "\r", ""};       // blank, full stop, any other character
constexpr ControlRow kSkipLine{"\n\n", "\n", "\n"};  // "0"
constexpr ControlRow kNewPage{"\n\f", "\f", "\f"};   // "1"
constexpr ControlRow kOverprint{"\r", "\r", ""};     // "+"

const ControlRow& rowFor(char control) {
  switch (control) {
    case '0':
      return kSkipLine;
    case '1':
      return kNewPage;
    case '+':
      return kOverprint;
    default:
      return kAdvance;
  }
}

// Standard output receives every LF as CR LF; CR and FF pass as they are.
// The text between line feeds goes over in one append.
void appendExpandingLineFeeds(std::string& bytes, std::string_view text) {
  for (std::size_t at = 0;;) {
    const std::size_t lineFeed = text.find('\n', at);
    if (lineFeed == std::string_view::npos) {
      bytes.append(text, at);
      return;
    }
    bytes.append(text, at, lineFeed - at);
    bytes.append("\r\n");
    at = lineFeed + 1;
  }
}

}  // namespace

void appendRenderedLine(std::string& bytes, std::string_view line, bool linePending, bool console) {
  if (line.empty()) {
    if (linePending) appendExpandingLineFeeds(bytes, "\n");
    return;
  }
  if (!linePending && line.size() == 1) {
    appendExpandingLineFeeds(bytes, line);
    return;
  }
  const ControlRow& row = rowFor(line.front());
  appendExpandingLineFeeds(bytes, linePending ? row.pending : console ? row.console : row.file);
  appendExpandingLineFeeds(bytes, line.substr(1));
}

std::string renderLine(std::string_view line, bool linePending, bool console) {
  std::string bytes;
  bytes.reserve(line.size() + 4);
  appendRenderedLine(bytes, line, linePending, console);
  return bytes;
}

}  // namespace bocal
