#include "runtime/channels.h"

#include "runtime/platform_io.h"
#include "runtime/report_error.h"
#include "runtime/runtime_state.h"
#include "runtime/table_file.h"

#include <string>

#include <unistd.h>

namespace bocal {

namespace {

struct MessageChannel {
  bool created = false;
  bool console = false;
};

MessageChannel& messageChannel() {
  static MessageChannel channel;
  if (!channel.created) {
    channel.created = true;
    channel.console = runtimeState().stderrPresent && isTerminal(STDERR_FILENO);
  }
  return channel;
}

bool keyboardCreated = false;

struct ScreenChannel {
  bool created = false;
  bool console = false;
  bool linePending = false;
};
ScreenChannel screen;

ScreenChannel& screenChannel() {
  if (!screen.created) {
    screen.created = true;
    screen.console = runtimeState().stdoutPresent && isTerminal(STDOUT_FILENO);
    runtimeState().channelsInUse = true;
  }
  return screen;
}

}  // namespace

ScreenState screenState() {
  const ScreenChannel& channel = screenChannel();
  return {channel.console, channel.linePending};
}

void writeScreenLine(std::string_view bytes, std::int32_t statement) {
  ScreenChannel& channel = screenChannel();
  // The previous line's end is part of these bytes: if the write is refused,
  // the report must not end that line a second time.
  channel.linePending = false;
  // A standard output that was closed at start-up is held on /dev/null; a
  // write there would vanish, so it is refused like any other.
  if (!runtimeState().stdoutPresent || writeAll(STDOUT_FILENO, bytes) != 0) {
    ErrorReport report;
    report.message = Message::IoError;
    report.channel = kScreenChannel;
    report.statement = statement;
    report.insert = cLibraryInsert("fwrite");
    raiseError(report);
  }
  channel.linePending = true;
}

int keyboardDescriptor() {
  if (!keyboardCreated) {
    keyboardCreated = true;
    runtimeState().channelsInUse = true;
  }
  return STDIN_FILENO;
}

void endScreenLine() {
  // Also reached from the processor-exception handler: only a plain write.
  if (screen.created && screen.linePending) {
    screen.linePending = false;
    if (runtimeState().stdoutPresent) writeAll(STDOUT_FILENO, "\r\n");
  }
}

void closeChannels() {
  // Also reached from the processor-exception handler: only plain writes and
  // closes here.
  endScreenLine();
  closeTableFile();
}

bool messageChannelIsConsole() { return messageChannel().console; }

bool writeMessage(std::string_view bytes) {
  messageChannel();
  if (!runtimeState().stderrPresent) return false;
  return writeAll(STDERR_FILENO, bytes) == 0;
}

bool writeMessageRecord(std::string_view text) {
  std::string record;
  record.reserve(text.size() + 1);
  record.append(text);
  record.push_back('\n');
  return writeMessage(record);
}

}  // namespace bocal
