#include "channels/keyboard.h"

#include "channels/channel_numbers.h"
#include "platform/platform.h"
#include "report/io_error_insert.h"
#include "textio/end_of_data.h"

namespace bocal {

namespace {

Keyboard theKeyboard;

}  // namespace

Keyboard& keyboard() noexcept { return theKeyboard; }

Keyboard::Keyboard() : input_(kKeyboardChannel, [this] { return stream_.handle(); }) {}

void Keyboard::reset(bool present, ErrorSink& sink) {
  stream_.reset(present);
  input_.reset(sink);
}

std::optional<ErrorReport> Keyboard::waitForEnter() {
  // The line is read in as few reads as the console allows: a Windows
  // console then takes the whole line, Ctrl-Z and Enter included, with the
  // read that ends the input.
  bool endOfData = false;
  for (;;) {
    char buffer[256];
    const platform::Transfer got = platform::readSome(stream_.handle(), buffer, sizeof buffer);
    if (got.error != 0) {
      return ErrorReport::ioError(kKeyboardChannel, systemCallInsert("read", got.error));
    }
    if (got.count == 0) return ErrorReport::of(Message::EndOfFile, kKeyboardChannel);
    for (std::size_t i = 0; i < got.count; ++i) {
      if (buffer[i] == kEndOfDataByte) endOfData = true;
      if (buffer[i] != '\n') continue;
      if (endOfData) return ErrorReport::of(Message::EndOfFile, kKeyboardChannel);
      return std::nullopt;
    }
  }
}

}  // namespace bocal
