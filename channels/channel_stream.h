// What each channel on a standard stream owns besides its reader or writer:
// the stream, whether the process was given it, and whether it is a console.
// The message channel, the keyboard and the screen hold one each.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace bocal {

class ChannelStream {
 public:
  explicit constexpr ChannelStream(platform::StandardStream which) noexcept : which_(which) {}

  // Start-up: whether the process was given the stream. The console test is
  // made again at the next question.
  void reset(bool present) noexcept {
    present_ = present;
    console_ = Console::Untested;
  }

  bool present() const noexcept { return present_; }

  platform::Handle handle() const { return platform::standardStream(which_); }

  // Whether the stream is a console: asked of the system once, at the first
  // question, and the same answer afterwards. An absent stream is none.
  bool isConsole() {
    if (console_ == Console::Untested) {
      console_ = present_ && platform::isConsole(handle()) ? Console::Yes : Console::No;
    }
    return console_ == Console::Yes;
  }

 private:
  enum class Console : std::uint8_t { Untested, Yes, No };
  platform::StandardStream which_;
  bool present_ = true;
  Console console_ = Console::Untested;
};

}  // namespace bocal
