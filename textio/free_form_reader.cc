#include "textio/free_form_reader.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "textio/byte_search.h"
#include "textio/real_token.h"

namespace bocal {

namespace {

// What charAt gives past the line's last character.
constexpr int kEndOfLine = -1;

// A repeat count beyond any list of targets gives the same result as one just
// large enough; counting stops here so that long runs of digits cannot wrap.
constexpr std::int64_t kRepeatCountCeiling = std::int64_t{1} << 40;

// The text of a value token is kept for a report of a value out of range up
// to this length; the report shows a longer token from the line itself.
constexpr std::size_t kTokenTextKept = 4096;

// The delimiters that end a value token, searched in bulk in the bytes
// [p, e); the asterisk also ends the repeat count at a token's start.
const char* findTokenEnd(const char* p, const char* e) {
  return findAnyOf<' ', '\t', ',', '/'>(p, e);
}
const char* findTokenEndOrCount(const char* p, const char* e) {
  return findAnyOf<' ', '\t', ',', '/', '*'>(p, e);
}

// One character tested against the same set.
bool endsTokenOrCount(char c) { return findTokenEndOrCount(&c, &c + 1) != &c + 1; }

// The repeat count before the first asterisk of a token, read as its
// characters come: plus signs and zeros before the first non-zero digit are
// skipped, a minus sign makes it negative, and from that digit on only digits
// may follow.
class RepeatCountScan {
 public:
  void take(char c, std::uint64_t at) {
    if (invalid_) return;
    if (!digitsBegun_ && (c == '+' || c == '0')) return;
    if (!digitsBegun_ && c == '-') {
      negative_ = true;
      return;
    }
    if (c < '0' || c > '9') {
      invalid_ = true;
      invalidAt_ = at;
      invalidCharacter_ = c;
      return;
    }
    digitsBegun_ = true;
    r_ = std::min(r_ * 10 + (c - '0'), kRepeatCountCeiling);
  }

  bool invalid() const { return invalid_; }
  std::uint64_t invalidAt() const { return invalidAt_; }
  char invalidCharacter() const { return invalidCharacter_; }
  // The count, or 0 when it is 0 or negative.
  std::int64_t value() const { return negative_ ? 0 : r_; }

 private:
  bool negative_ = false;
  bool digitsBegun_ = false;
  std::int64_t r_ = 0;
  bool invalid_ = false;
  std::uint64_t invalidAt_ = 0;
  char invalidCharacter_ = 0;
};

// A value token read as the line comes in: its characters go to the scanner
// (and to the repeat count, up to a first asterisk) without the token ever
// being held whole.
struct TokenScan {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;    // the delimiter, or the first asterisk when asked to stop there
  bool atAsterisk = false;  // stopped at an asterisk
  RealTokenScanner scanner;
  RepeatCountScan count;
  std::string text;  // the token's first kTokenTextKept characters
};

// The state of one read operation: created at its start, dropped at its end.
class ReadOperation {
 public:
  ReadOperation(LineSource& source, std::int32_t channel, ErrorSink& sink)
      : source_(source), channel_(channel), sink_(sink) {}

  void run(std::span<float> targets) {
    // Every operation opens a new line, even when the last one stopped in
    // the middle of a line (whose rest is already gone).
    if (!source_.nextLine()) raise(Message::EndOfFile);
    pos_ = source_.windowStart();
    for (float& target : targets) {
      if (ended_) break;
      serve(target);
    }
    // Values left on the last line looked at are never used.
    source_.discardRest();
  }

 private:
  // The character at line position `at` (at or after the window's start),
  // fetching more of the line as needed, or kEndOfLine at its true end.
  int charAt(std::uint64_t at) {
    for (;;) {
      const std::string_view window = source_.window();
      const std::uint64_t offset = at - source_.windowStart();
      if (offset < window.size())
        return static_cast<unsigned char>(window[static_cast<std::size_t>(offset)]);
      if (!source_.extend()) return kEndOfLine;
    }
  }

  void serve(float& target) {
    if (repeatRemaining_ > 0) {
      --repeatRemaining_;
      if (repeatedIsValue_) {
        target = repeatedValue_;
        slotOpen_ = true;
      }
      return;
    }
    for (;;) {
      source_.release(pos_);
      const int c = charAt(pos_);
      switch (c) {
        case kEndOfLine:
          // Empty lines and lines of blanks are passed over; a line end is
          // neither a null value nor a separator.
          if (!source_.nextNonBlankLine()) raise(Message::EndOfFile);
          pos_ = source_.windowStart();
          continue;
        case ' ':
        case '\t':
          pos_ = source_.skipBlanks(pos_);
          continue;
        case ',':
          ++pos_;
          if (slotOpen_) {
            slotOpen_ = false;  // the separator after the previous item
            continue;
          }
          return;  // a null value: the target keeps its value
        case '/':
          ++pos_;
          ended_ = true;
          return;
        default:
          refuseItemStart(c);
          readItem(target);
          return;
      }
    }
  }

  // Reads the token from `begin` up to its delimiter (or, if `stopAtAsterisk`,
  // up to a first asterisk), handing its characters on as they come and
  // releasing them behind.
  void scanToken(std::uint64_t begin, bool stopAtAsterisk, TokenScan& scan) {
    scan.begin = begin;
    std::uint64_t at = begin;
    for (;;) {
      source_.release(at);
      const std::string_view window = source_.window();
      const std::uint64_t offset = at - source_.windowStart();
      if (offset >= window.size()) {
        if (!source_.extend()) break;  // the true end of the line
        continue;
      }
      const char* const p = window.data() + offset;
      const char* const e = window.data() + window.size();
      const char* q = p;
      if (stopAtAsterisk) {
        // The repeat count takes characters until it refuses one; after that
        // only the token's end and a first asterisk matter.
        for (; q != e && !scan.count.invalid(); ++q) {
          if (endsTokenOrCount(*q)) break;
          scan.count.take(*q, at + static_cast<std::uint64_t>(q - p));
        }
        if (scan.count.invalid()) q = findTokenEndOrCount(q, e);
      } else {
        q = findTokenEnd(q, e);
      }
      const std::string_view part(p, static_cast<std::size_t>(q - p));
      scan.scanner.feed(part);
      if (scan.text.size() < kTokenTextKept) {
        scan.text.append(part.substr(0, kTokenTextKept - scan.text.size()));
      }
      at += part.size();
      if (q != e) {
        scan.atAsterisk = *q == '*';
        break;
      }
    }
    scan.end = at;
  }

  // A value token, or a repeat form when the token holds an asterisk.
  void readItem(float& target) {
    TokenScan token;
    scanToken(pos_, true, token);
    if (!token.atAsterisk) {
      target = convert(token);
      slotOpen_ = true;
      pos_ = token.end;
      return;
    }

    // The characters before the first asterisk are a repeat count.
    if (token.count.invalid())
      raiseInvalidCharacter(token.count.invalidAt(), token.count.invalidCharacter());
    const std::int64_t r = token.count.value();
    if (r == 0) raiseWithLine(Message::RepeatCount);
    pos_ = token.end + 1;
    slotOpen_ = true;
    const int next = charAt(pos_);
    switch (next) {
      case ' ':
      case '\t':
        ++pos_;  // a blank after the asterisk belongs to the repeat form
        [[fallthrough]];
      case kEndOfLine:
      case ',':  // not consumed: it is the separator after the repeat form
        // r null values: this target and the next r - 1 keep their values.
        repeatedIsValue_ = false;
        repeatRemaining_ = r - 1;
        return;
      case '/':
        ++pos_;
        ended_ = true;
        return;
      default:
        refuseItemStart(next);
        break;
    }
    // r times the value that follows, up to the delimiter (further asterisks
    // included): this target now, the next r - 1 the same value.
    TokenScan value;
    scanToken(pos_, false, value);
    target = convert(value);
    repeatedIsValue_ = true;
    repeatedValue_ = target;
    repeatRemaining_ = r - 1;
    pos_ = value.end;
  }

  // A quoted string, a complex constant or an asterisk cannot open an item
  // given to a real target.
  void refuseItemStart(int c) {
    switch (c) {
      case '\'':
      case '"':
        raise(Message::CharacterConstant);
      case '(':
        raiseWithLine(Message::ComplexConstant);
      case '*':
        raiseWithLine(Message::RepeatCount);
      default:
        return;
    }
  }

  float convert(const TokenScan& token) {
    const RealTokenResult result = convertKeptDigits(token.scanner.finish());
    switch (result.fault) {
      case RealTokenFault::None:
        break;
      case RealTokenFault::InvalidCharacter:
        raiseInvalidCharacter(token.begin + result.index, token.scanner.invalidCharacter());
      case RealTokenFault::OutOfRange:
        raiseOutOfRange(token);
    }
    return result.value;
  }

  [[noreturn]] void raise(Message message) {
    raiseReport(sink_, ErrorReport::of(message, channel_));
  }

  // The insert is the token's text. A token longer than the part kept of it
  // is copied into the message line from the line itself.
  [[noreturn]] void raiseOutOfRange(const TokenScan& token) {
    ErrorReport r = ErrorReport::of(Message::OutOfRange, channel_, token.text);
    if (token.end - token.begin > token.text.size())
      r.longToken = {&source_.lineSoFar(), token.begin, token.end};
    raiseReport(sink_, r);
  }

  // The record display shows the whole line: its rest is read first, and the
  // report copies it from where the line source keeps it.
  [[noreturn]] void raiseWithLine(Message message) {
    raiseReport(sink_, ErrorReport::withLine(message, channel_, source_.reportLine()));
  }

  [[noreturn]] void raiseInvalidCharacter(std::uint64_t at, char c) {
    raiseReport(sink_, ErrorReport::invalidCharacter(channel_, c, source_.reportLine(),
                                                     static_cast<std::int64_t>(at)));
  }

  LineSource& source_;
  const std::int32_t channel_;
  ErrorSink& sink_;

  std::uint64_t pos_ = 0;  // next character of the current line to examine
  bool slotOpen_ = false;  // a comma now would be the separator of the item just read
  bool ended_ = false;     // a slash has ended the operation
  std::int64_t repeatRemaining_ = 0;
  bool repeatedIsValue_ = false;  // the repeated item: a value, or a null value
  float repeatedValue_ = 0.0f;
};

}  // namespace

void FreeFormReader::readReals(std::span<float> targets) {
  ReadOperation(source_, channel_, sink_).run(targets);
}

}  // namespace bocal
