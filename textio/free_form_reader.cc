#include "textio/free_form_reader.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "textio/real_token.h"

namespace bocal {

namespace {

constexpr int kEndOfLine = -1;

// A repeat count beyond any list of targets gives the same result as one just
// large enough; counting stops here so that long runs of digits cannot wrap.
constexpr std::int64_t kRepeatCountCeiling = std::int64_t{1} << 40;

constexpr bool endsToken(int c) { return c == kEndOfLine || c == ' ' || c == '\t' || c == ',' || c == '/'; }

// The state of one read operation: created at its start, dropped at its end.
class ReadOperation {
 public:
  ReadOperation(LineSource& source, std::int32_t channel, std::int32_t statement, ErrorSink& sink)
      : source_(source), channel_(channel), statement_(statement), sink_(sink) {}

  void run(float* targets, std::size_t count) {
    source_.setStatement(statement_);
    // Every operation opens a new line, even when the last one stopped in
    // the middle of a line (whose rest is already gone).
    if (!source_.nextLine()) raise(Message::EndOfFile);
    for (std::size_t i = 0; i < count && !ended_; ++i) serve(targets[i]);
    // Values left on the last line looked at are never used.
    source_.discardRest();
  }

 private:
  // The character at `at` of the current line, fetching more of the line as
  // needed, or kEndOfLine at its true end.
  int charAt(std::size_t at) {
    for (;;) {
      const std::string_view line = source_.fetched();
      if (at < line.size()) return static_cast<unsigned char>(line[at]);
      if (!source_.extend()) return kEndOfLine;
    }
  }

  void serve(float& target) {
    if (repeatRemaining_ > 0) {
      --repeatRemaining_;
      if (repeatedIsValue_) {
        target = convert(repeatedBegin_, repeatedEnd_);
        slotOpen_ = true;
      }
      return;
    }
    for (;;) {
      const int c = charAt(pos_);
      switch (c) {
        case kEndOfLine:
          // Empty lines and lines of blanks are passed over; a line end is
          // neither a null value nor a separator.
          if (!source_.nextNonBlankLine()) raise(Message::EndOfFile);
          pos_ = 0;
          continue;
        case ' ':
        case '\t':
          ++pos_;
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

  // A value token, or a repeat form when the token holds an asterisk.
  void readItem(float& target) {
    const std::size_t begin = pos_;
    std::size_t end = begin;
    while (!endsToken(charAt(end))) ++end;
    const std::size_t asterisk = source_.fetched().substr(begin, end - begin).find('*');
    if (asterisk == std::string_view::npos) {
      target = convert(begin, end);
      slotOpen_ = true;
      pos_ = end;
      return;
    }

    const std::int64_t r = repeatCount(begin, begin + asterisk);
    pos_ = begin + asterisk + 1;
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
    // r times the value that follows: this target now, the next r - 1 from
    // the same text.
    target = convert(pos_, end);
    repeatedIsValue_ = true;
    repeatedBegin_ = pos_;
    repeatedEnd_ = end;
    repeatRemaining_ = r - 1;
    pos_ = end;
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

  // The repeat count in [begin, end) of the line: plus signs and zeros before
  // the first non-zero digit are skipped, a minus sign makes it negative, and
  // from that digit on only digits may follow.
  std::int64_t repeatCount(std::size_t begin, std::size_t end) {
    const std::string_view line = source_.fetched();
    bool negative = false;
    bool digitsBegun = false;
    std::int64_t r = 0;
    for (std::size_t i = begin; i < end; ++i) {
      const char c = line[i];
      if (!digitsBegun && (c == '+' || c == '0')) continue;
      if (!digitsBegun && c == '-') {
        negative = true;
        continue;
      }
      if (c < '0' || c > '9') raiseInvalidCharacter(i);
      digitsBegun = true;
      r = std::min(r * 10 + (c - '0'), kRepeatCountCeiling);
    }
    if (negative || r == 0) raiseWithLine(Message::RepeatCount);
    return r;
  }

  float convert(std::size_t begin, std::size_t end) {
    const std::string_view token = source_.fetched().substr(begin, end - begin);
    const RealTokenResult result = convertRealToken(token);
    switch (result.fault) {
      case RealTokenFault::None:
        break;
      case RealTokenFault::InvalidCharacter:
        raiseInvalidCharacter(begin + result.index);
      case RealTokenFault::OutOfRange:
        raise(Message::OutOfRange, std::string(token));
    }
    return result.value;
  }

  // The sink ends the run and never comes back; the abort only says so to
  // the compiler, which does not trust [[noreturn]] through a virtual call.
  [[noreturn]] void send(const ErrorReport& r) {
    sink_.raise(r);
    std::abort();
  }

  ErrorReport report(Message message) const {
    ErrorReport r;
    r.message = message;
    r.channel = channel_;
    r.statement = statement_;
    return r;
  }

  [[noreturn]] void raise(Message message, std::string insert = {}) {
    ErrorReport r = report(message);
    r.insert = std::move(insert);
    send(r);
  }

  // The record display shows the whole line, so its rest is fetched first.
  [[noreturn]] void raiseWithLine(Message message) {
    ErrorReport r = report(message);
    r.hasLine = true;
    r.line = source_.wholeLine();
    send(r);
  }

  [[noreturn]] void raiseInvalidCharacter(std::size_t at) {
    ErrorReport r = report(Message::InvalidCharacter);
    r.insert = std::string(1, source_.fetched()[at]);
    r.hasLine = true;
    r.line = source_.wholeLine();
    r.hasPosition = true;
    r.position = static_cast<std::int64_t>(at);
    send(r);
  }

  LineSource& source_;
  const std::int32_t channel_;
  const std::int32_t statement_;
  ErrorSink& sink_;

  std::size_t pos_ = 0;       // next character of the current line to examine
  bool slotOpen_ = false;     // a comma now would be the separator of the item just read
  bool ended_ = false;        // a slash has ended the operation
  std::int64_t repeatRemaining_ = 0;
  bool repeatedIsValue_ = false;  // the repeated item: a value token, or a null value
  std::size_t repeatedBegin_ = 0;  // the repeated token's place in the current line
  std::size_t repeatedEnd_ = 0;
};

}  // namespace

void FreeFormReader::readReals(std::int32_t statement, float* targets, std::size_t count) {
  ReadOperation(source_, channel_, statement, sink_).run(targets, count);
}

}  // namespace bocal
