// Channel 0, the message channel: standard error, where reports, the error
// summary and the closing prompt are written. Only the run frame writes on
// it (the monitor, the end sequence, the processor-exception handler), never
// another channel: the channels hand their faults over as report values.
#pragma once

#include <cstdint>
#include <string_view>

#include "channels/channel_stream.h"
#include "report/kept_bytes.h"

namespace bocal {

class MessageChannel {
 public:
  // Start-up: whether standard error was given to the process. An absent one
  // takes no write: every write is refused.
  void reset(bool present) noexcept { stream_.reset(present); }

  // Whether standard error is a console: asked of the system once, at the
  // first question, and the same answer afterwards.
  bool isConsole() { return stream_.isConsole(); }

  // Writes `bytes`. False when the write is refused or standard error was
  // absent at start-up.
  bool write(std::string_view bytes);

  // Writes one line: the text and a line end.
  bool writeLine(std::string_view text);

  // Has the system copy `kept` to the channel, as far as it can; returns how
  // many bytes were copied. Fewer (down to 0) leaves the rest to write(),
  // which also meets any refusal again and reports it as its own.
  std::uint64_t copy(const KeptBytes& kept);

 private:
  ChannelStream stream_{platform::StandardStream::Error};
};

// The run's message channel.
MessageChannel& messageChannel() noexcept;

}  // namespace bocal
