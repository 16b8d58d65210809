/*
 * Passes bytes straight to standard error, holding nothing between calls and returning refusals to
 * the caller.
 */
#include "channels/message_channel.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/platform.h"

namespace bocal {

namespace {

MessageChannel channel;

}  // namespace

MessageChannel& messageChannel() noexcept { return channel; }

bool MessageChannel::write(std::string_view bytes) {
  if (!stream_.present()) return false;
  return platform::writeAll(stream_.handle(), bytes) == 0;
}

bool MessageChannel::writeLine(std::string_view text) {
  // Joined first, so that text and line end go out in one write() call.
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  return write(line);
}

std::uint64_t MessageChannel::copy(const KeptBytes& kept) {
  if (!stream_.present()) return 0;
  // With a 32-bit size_t, a 5 GiB piece is cut to 4294967295 bytes, and the returned count shows
  // the shortfall.
  const std::size_t most = static_cast<std::size_t>(
      std::min<std::uint64_t>(kept.size, std::numeric_limits<std::size_t>::max()));
  return platform::copyFromFile(kept.file, kept.offset, stream_.handle(), most).count;
}

}  // namespace bocal
