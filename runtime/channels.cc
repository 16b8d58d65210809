#include "runtime/channels.h"

#include <array>
#include <cerrno>
#include <string>

#include "report/error_report.h"
#include "report/io_error_insert.h"
#include "report/monitor.h"
#include "runtime/run_state.h"

namespace bocal {

namespace {

using platform::StandardStream;

platform::Handle standardOutput() { return platform::standardStream(StandardStream::Output); }

// Where each held line ends in the held bytes, and the statement that wrote
// it: a refused write is reported for the line it stopped in.
struct HeldLine {
  std::size_t end = 0;
  std::int32_t statement = 0;
};

// The main sequence writes at most a few dozen lines between two waits for
// the keyboard; past this many the lines held so far go out first.
constexpr std::size_t kMostHeldLines = 64;

struct ScreenChannel {
  bool created = false;
  bool console = false;
  bool linePending = false;
  std::string held;  // screen bytes not yet written
  std::array<HeldLine, kMostHeldLines> lines{};
  std::size_t lineCount = 0;
};
ScreenChannel screen;

ScreenChannel& screenChannel() {
  if (!screen.created) {
    screen.created = true;
    screen.console = runState().stdoutPresent && platform::isConsole(standardOutput());
    runState().channelsInUse = true;
  }
  return screen;
}

// Writes the held bytes; returns the statement of the first line not written
// whole, or 0 when all went out. Either way nothing is held afterwards.
std::int32_t writeHeld() {
  if (screen.held.empty()) return 0;
  // A standard output that was absent at start-up is held on the null device;
  // a write there would vanish, so it is refused like any other.
  const platform::Transfer written = runState().stdoutPresent
                                         ? platform::writeAllCounted(standardOutput(), screen.held)
                                         : platform::Transfer{0, EBADF};
  std::int32_t failedAt = 0;
  if (written.error != 0) {
    for (std::size_t i = 0; i < screen.lineCount; ++i) {
      if (screen.lines[i].end > written.count) {
        failedAt = screen.lines[i].statement;
        break;
      }
    }
  }
  screen.held.clear();
  screen.lineCount = 0;
  return failedAt;
}

}  // namespace

ScreenState screenState() {
  const ScreenChannel& channel = screenChannel();
  return {channel.console, channel.linePending};
}

void writeScreenLine(std::string_view bytes) {
  ScreenChannel& channel = screenChannel();
  if (channel.lineCount == kMostHeldLines) flushScreen();
  channel.held.append(bytes);
  channel.lines[channel.lineCount++] = {channel.held.size(), runState().statement};
  channel.linePending = true;
}

void flushScreen() {
  if (const std::int32_t failedAt = writeHeld(); failedAt != 0) {
    // The failed line's bytes held the line end of the line before it, and
    // the lines after it never reached the screen: no line is pending, so the
    // report does not end one a second time.
    screen.linePending = false;
    raiseError(ErrorReport::ioError(kScreenChannel, failedAt, cLibraryInsert("fwrite")));
  }
}

platform::Handle keyboardHandle() {
  runState().channelsInUse = true;
  return platform::standardStream(StandardStream::Input);
}

void writeHeldScreenLines() {
  // Also reached from the processor-exception handler: only plain writes,
  // nothing that allocates.
  if (screen.created) (void)writeHeld();
}

void endScreenLine() {
  if (!screen.created) return;
  // The line end goes out with what is held. From the processor-exception
  // handler nothing is held any more, and two bytes fit in the string's own
  // room: nothing is allocated there.
  if (screen.linePending) {
    screen.linePending = false;
    screen.held.append("\r\n");
  }
  writeHeldScreenLines();
}

void resetScreenAndKeyboard() { screen = ScreenChannel{}; }

}  // namespace bocal
