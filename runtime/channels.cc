#include "runtime/channels.h"

#include "report/error_report.h"
#include "report/io_error_insert.h"
#include "report/monitor.h"
#include "runtime/run_state.h"

namespace bocal {

namespace {

using platform::StandardStream;

platform::Handle standardOutput() { return platform::standardStream(StandardStream::Output); }

struct ScreenChannel {
  bool created = false;
  bool console = false;
  bool linePending = false;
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

}  // namespace

ScreenState screenState() {
  const ScreenChannel& channel = screenChannel();
  return {channel.console, channel.linePending};
}

void writeScreenLine(std::string_view bytes) {
  ScreenChannel& channel = screenChannel();
  // The previous line's end is part of these bytes: if the write is refused,
  // the report must not end that line a second time.
  channel.linePending = false;
  // A standard output that was absent at start-up is held on the null device;
  // a write there would vanish, so it is refused like any other.
  if (!runState().stdoutPresent || platform::writeAll(standardOutput(), bytes) != 0) {
    raiseError(ErrorReport::of(Message::IoError, kScreenChannel, runState().statement,
                               cLibraryInsert("fwrite")));
  }
  channel.linePending = true;
}

platform::Handle keyboardHandle() {
  runState().channelsInUse = true;
  return platform::standardStream(StandardStream::Input);
}

void endScreenLine() {
  // Also reached from the processor-exception handler: only a plain write.
  if (screen.created && screen.linePending) {
    screen.linePending = false;
    if (runState().stdoutPresent) (void)platform::writeAll(standardOutput(), "\r\n");
  }
}

void resetScreenAndKeyboard() { screen = ScreenChannel{}; }

}  // namespace bocal
