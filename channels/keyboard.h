// Channel 5, the keyboard: standard input.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "channels/channel_reader.h"
#include "channels/channel_stream.h"
#include "report/error_report.h"

namespace bocal {

class Keyboard {
 public:
  Keyboard();

  // Start-up: whether standard input was given, and where a fault is raised.
  // The reader of the last run, if any, is let go first.
  void reset(bool present, ErrorSink& sink);

  // Lets go of the reader (its lines, and a file keeping a long one) while
  // the platform that made them still answers.
  void release() noexcept { input_.release(); }

  // Whether standard input is a console: asked of the system once, at the
  // first question, and the same answer afterwards.
  bool isConsole() { return stream_.isConsole(); }

  // One free-form read operation of a real value into each of `targets`. The
  // screen's waiting lines go out first. A fault is raised, and ends the run.
  void readReals(std::span<float> targets) { input_.readReals(targets); }

  // Waits for the Enter that answers the closing prompt. An end of input (or
  // a Ctrl-Z in the line) and a refused read come back as their reports.
  std::optional<ErrorReport> waitForEnter();

 private:
  ChannelStream stream_{platform::StandardStream::Input};
  ChannelReader input_;
};

// The run's keyboard.
Keyboard& keyboard() noexcept;

}  // namespace bocal
