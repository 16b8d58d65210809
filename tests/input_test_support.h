// Shared by the tests and the fuzz target of the free-form input: a sink that
// turns a report into a C++ exception, and the bit pattern of a stored real.
// The sink also copies the reported line out of the line source in pieces,
// the way the program's report does, as long as it is of a size a test can
// hold.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

#include "report/error_report.h"
#include "report/kept_bytes.h"

namespace bocal::testing {

// Reported lines up to this length are copied into the raised report.
inline constexpr std::uint64_t kCopiedLineLimit = std::uint64_t{64} << 20;

// A report as raised, with the line copied out of the line source and the
// message as the number the report shows.
struct RaisedReport {
  std::int32_t message = 0;
  std::int32_t channel = 0;
  std::string insert;
  bool hasLine = false;
  std::string line;  // copied in two halves, up to kCopiedLineLimit
  bool hasPosition = false;
  std::int64_t position = 0;
  // The line as the report's copy gives it, and how that copy ended.
  std::string copied;
  LineCopy copyEnd = LineCopy::Whole;

  bool operator==(const RaisedReport&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RaisedReport& r) {
  out << "message " << r.message << " (unit " << r.channel << ", insert \"" << r.insert << "\"";
  if (r.hasLine) out << ", line \"" << r.line << "\"";
  if (r.hasPosition) out << ", position " << r.position;
  return out << ")";
}

// Collects pieces of a copied line. With `readKept` set it also takes the
// pieces offered where the line source keeps them, reading them there the
// way the program's message channel copies them by the system.
class StringPieces final : public PieceSink {
 public:
  // Reads up to `size` bytes at `offset` of `file`; returns how many.
  using KeptReader = std::function<std::size_t(platform::Handle file, std::uint64_t offset,
                                               char* buffer, std::size_t size)>;

  StringPieces() = default;
  explicit StringPieces(KeptReader readKept) : readKept_(std::move(readKept)) {}

  bool take(std::string_view piece) override {
    text.append(piece);
    ++pieces;
    return true;
  }
  std::uint64_t takeKept(const KeptBytes& kept) override {
    if (!readKept_) return 0;
    // A sink may take fewer than offered: at most this many at a time.
    constexpr std::uint64_t kMostAtOnce = 100000;
    std::string bytes(static_cast<std::size_t>(std::min(kept.size, kMostAtOnce)), '\0');
    const std::size_t got = readKept_(kept.file, kept.offset, bytes.data(), bytes.size());
    text.append(bytes.data(), got);
    keptInFile += got;
    return got;
  }
  std::string text;
  std::size_t pieces = 0;
  std::uint64_t keptInFile = 0;  // of text, taken where they were kept

 private:
  KeptReader readKept_;
};

class ThrowingSink final : public ErrorSink {
 public:
  ThrowingSink() = default;
  // Copies also take what is offered where it is kept (StringPieces).
  explicit ThrowingSink(StringPieces::KeptReader readKept) : readKept_(std::move(readKept)) {}

  // Bytes of the last report's line and insert taken where they were kept.
  std::uint64_t keptInFile = 0;

  [[noreturn]] void raise(const ErrorReport& report) override {
    keptInFile = 0;
    RaisedReport copy;
    copy.message = messageNumber(report.message);
    copy.channel = report.channel;
    copy.insert = report.insert;
    if (const ErrorReport::TokenInLine& token = report.longToken; token.in != nullptr) {
      // The insert as the report shows it: copied out of the line.
      StringPieces insert(readKept_);
      token.in->copy(token.begin, token.end, insert);
      copy.insert = std::move(insert.text);
      keptInFile += insert.keptInFile;
    }
    copy.hasLine = report.line != nullptr;
    if (report.line != nullptr && report.line->length() <= kCopiedLineLimit) {
      // The line as its two halves give it, apart from the whole copy below:
      // ranges of a line and the whole of it must agree.
      const std::uint64_t half = report.line->length() / 2;
      StringPieces pieces(readKept_);
      if (report.line->copy(0, half, pieces) == LineCopy::Whole) {
        report.line->copy(half, report.line->length(), pieces);
      }
      copy.line = std::move(pieces.text);
    }
    copy.hasPosition = report.hasPosition;
    copy.position = report.position;
    if (const ReportedLine* line = report.line != nullptr ? report.line : report.longToken.in;
        line != nullptr && line->length() <= kCopiedLineLimit) {
      StringPieces pieces(readKept_);
      copy.copyEnd = line->copy(0, line->length(), pieces);
      copy.copied = std::move(pieces.text);
      keptInFile += pieces.keptInFile;
    }
    throw copy;
  }

 private:
  StringPieces::KeptReader readKept_;
};

inline std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

// Input text with its line ends and Ctrl-Z made visible, for failure messages.
inline std::string printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\x1A') {
      out += "^Z";
    } else {
      out += c;
    }
  }
  return out;
}

// Values laid out in columns of `width` characters, right-aligned (blanks
// before each value) or left-aligned (blanks after it), as a table row written
// by another program would be.
inline std::string inColumns(std::initializer_list<std::string> values, std::size_t width,
                             bool rightAligned) {
  std::string row;
  for (const std::string& value : values) {
    const std::string blanks(width - value.size(), ' ');
    row += rightAligned ? blanks + value : value + blanks;
  }
  return row;
}

// Targets start with this pattern, so that "keeps its value" is seen as such.
inline constexpr std::uint32_t kSentinelBits = 0x5EE0CAFE;

}  // namespace bocal::testing
