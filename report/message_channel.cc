/*
 * Sends bytes to standard error, guided by one shared record of whether the stream is present and,
 * once tested, a console.
 */
#include "report/message_channel.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/platform.h"

namespace bocal {

namespace {

struct MessageChannel {
  bool present = true;
  bool tested = false;
  bool console = false;
};

MessageChannel channel;

platform::Handle standardError() {
  return platform::standardStream(platform::StandardStream::Error);
}

}  // namespace

// Replacing the whole record also clears `tested`, so the next console query asks the platform
// again.
void connectMessageChannel(bool present) { channel = MessageChannel{.present = present}; }

bool messageChannelIsConsole() {
  if (!channel.tested) {
    channel.tested = true;
    // An absent stream counts as no console, without asking the platform.
    channel.console = channel.present && platform::isConsole(standardError());
  }
  return channel.console;
}

bool writeMessage(std::string_view bytes) {
  if (!channel.present) return false;
  return platform::writeAll(standardError(), bytes) == 0;
}

bool writeMessageLine(std::string_view text) {
  // Joined first, so that text and line end go out in one writeAll call.
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  return writeMessage(line);
}

std::uint64_t copyToMessage(const StoredBytes& stored) {
  if (!channel.present) return 0;
  // Where size_t has 32 bits, a size of 5000000000 is capped at 4294967295; a bare cast would wrap
  // it to 705032704.
  const std::size_t most = static_cast<std::size_t>(
      std::min<std::uint64_t>(stored.size, std::numeric_limits<std::size_t>::max()));
  return platform::copyFromFile(stored.file, stored.offset, standardError(), most).count;
}

}  // namespace bocal
