/*
 * Builds the text of a report's lines and writes nothing itself. Catalogue text is split around
 * its insert by messageLineParts; messageLine joins the halves again, while a caller with an
 * over-long insert can write it between them. The location line is laid out in the caller's
 * buffer, and locationLine wraps that same layout in a string.
 */
#include "report/report_lines.h"

namespace bocal {

std::string channelField(std::int32_t channel) {
  std::string digits = std::to_string(channel);
  // Pads on the left to two characters: 5 becomes " 5", 12 stays as it is, and longer numbers are
  // kept whole.
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), ' ');
  return digits;
}

MessageLineParts messageLineParts(const ErrorReport& report) {
  constexpr std::string_view kChannel = "{channel}";
  constexpr std::string_view kInsert = "{insert}";
  constexpr std::string_view kInsertInLowerCase = "{insert in lower case}";
  const std::string channel = channelField(report.channel);
  const std::string_view text = messageRow(report.message).text;
  MessageLineParts parts;
  std::string* line = &parts.before;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with(kChannel)) {
      *line += channel;
      at += kChannel.size();
    } else if (rest.starts_with(kInsert) || rest.starts_with(kInsertInLowerCase)) {
      parts.hasInsert = true;
      parts.insertInLowerCase = rest.starts_with(kInsertInLowerCase);
      at += parts.insertInLowerCase ? kInsertInLowerCase.size() : kInsert.size();
      // Only the target changes here, so a {channel} that follows the insert is still filled in,
      // now in `after`.
      line = &parts.after;
    } else {
      *line += text[at++];
    }
  }
  return parts;
}

std::string messageLine(const ErrorReport& report) {
  const MessageLineParts parts = messageLineParts(report);
  if (!parts.hasInsert) return parts.before;
  return parts.before + (parts.insertInLowerCase ? lowerCase(report.insert) : report.insert) +
         parts.after;
}

std::string positionLine(std::int64_t position) {
  return "(the relative position causing an error in a record = " + std::to_string(position) + " )";
}

std::size_t layOutLocationLine(std::int32_t statement, char (&out)[kLocationLineRoom]) noexcept {
  constexpr std::string_view head = " Error occurs at or near line ";
  constexpr std::string_view tail = " of _MAIN__   ";
  // The longest statement number has ten digits; one byte stays for a line end.
  static_assert(head.size() + 10 + tail.size() < kLocationLineRoom);
  std::size_t n = 0;
  for (char c : head) out[n++] = c;
  char digits[10];
  std::size_t count = 0;
  // A negative statement is shown as 0. The loop below runs at least once, so 0 still yields a
  // digit; 46 is stored as 6, 4 and copied out backwards.
  std::uint32_t value = statement < 0 ? 0u : static_cast<std::uint32_t>(statement);
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) out[n++] = digits[--count];
  for (char c : tail) out[n++] = c;
  return n;
}

std::string locationLine(std::int32_t statement) {
  char text[kLocationLineRoom];
  return std::string(text, layOutLocationLine(statement, text));
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only the ASCII capitals are touched, whatever the locale, so the length in bytes never
    // changes.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace bocal
