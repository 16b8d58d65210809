#include "channels/channels.h"

#include "channels/keyboard.h"
#include "channels/message_channel.h"
#include "channels/screen.h"
#include "channels/table_file.h"

namespace bocal {

void resetChannels(const platform::StandardStreamsPresent& present, ErrorSink& sink) {
  messageChannel().reset(present.error);
  keyboard().reset(present.input, sink);
  screen().reset(present.output, sink);
  tableFile().reset(sink);
}

void releaseChannels() noexcept {
  keyboard().release();
  tableFile().release();
}

void closeChannels() {
  // Also reached from the processor-exception handler: only plain writes and
  // closes here.
  screen().endLine();
  tableFile().close();
}

}  // namespace bocal
