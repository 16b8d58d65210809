#include "runtime/channels.h"

#include "report/io_error_insert.h"
#include "platform/platform.h"
#include "runtime/report_error.h"
#include "runtime/runtime_state.h"
#include "runtime/table_file.h"

#include <algorithm>
#include <limits>
#include <string>

namespace bocal {

namespace {

using platform::StandardStream;

platform::Handle standardOutput() { return platform::standardStream(StandardStream::Output); }
platform::Handle standardError() { return platform::standardStream(StandardStream::Error); }

struct MessageChannel {
  bool created = false;
  bool console = false;
};

MessageChannel& messageChannel() {
  static MessageChannel channel;
  if (!channel.created) {
    channel.created = true;
    channel.console = runtimeState().stderrPresent && platform::isConsole(standardError());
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
    screen.console = runtimeState().stdoutPresent && platform::isConsole(standardOutput());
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
  // A standard output that was absent at start-up is held on the null device;
  // a write there would vanish, so it is refused like any other.
  if (!runtimeState().stdoutPresent || platform::writeAll(standardOutput(), bytes) != 0) {
    ErrorReport report;
    report.message = Message::IoError;
    report.channel = kScreenChannel;
    report.statement = statement;
    report.insert = cLibraryInsert("fwrite");
    raiseError(report);
  }
  channel.linePending = true;
}

platform::Handle keyboardHandle() {
  if (!keyboardCreated) {
    keyboardCreated = true;
    runtimeState().channelsInUse = true;
  }
  return platform::standardStream(StandardStream::Input);
}

void endScreenLine() {
  // Also reached from the processor-exception handler: only a plain write.
  if (screen.created && screen.linePending) {
    screen.linePending = false;
    if (runtimeState().stdoutPresent) platform::writeAll(standardOutput(), "\r\n");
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
  return platform::writeAll(standardError(), bytes) == 0;
}

std::uint64_t copyToMessage(platform::Handle from, std::uint64_t offset, std::uint64_t size) {
  messageChannel();
  if (!runtimeState().stderrPresent) return 0;
  const std::size_t most = static_cast<std::size_t>(
      std::min<std::uint64_t>(size, std::numeric_limits<std::size_t>::max()));
  return platform::copyFromFile(from, offset, standardError(), most).count;
}

bool writeMessageRecord(std::string_view text) {
  std::string record;
  record.reserve(text.size() + 1);
  record.append(text);
  record.push_back('\n');
  return writeMessage(record);
}

}  // namespace bocal
