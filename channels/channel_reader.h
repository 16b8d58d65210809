// The reading side of an input channel (the keyboard, the table file): its
// lines, read from the channel's stream, and the free-form reader over them,
// made at the channel's first read. Each keeps its line position and its end
// of input from one read operation to the next, for the whole run.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "channels/stream_line_source.h"
#include "report/error_report.h"

namespace bocal {

class ChannelReader {
 public:
  ChannelReader(std::int32_t channel, StreamLineSource::Opener opener)
      : channel_(channel), opener_(std::move(opener)) {}
  ChannelReader(const ChannelReader&) = delete;
  ChannelReader& operator=(const ChannelReader&) = delete;

  // Start-up: faults are raised through `sink`. The lines of the last run,
  // if any, are let go first.
  void reset(ErrorSink& sink);

  // Lets go of the lines (and of a file keeping a long one) while the
  // platform that made them still answers.
  void release() noexcept;

  // One free-form read operation of a real value into each of `targets`. The
  // screen's waiting lines go out first, so that a prompt is on the screen
  // before the program waits and nothing waits when the read reports a
  // fault. A fault is raised, and ends the run.
  void readReals(std::span<float> targets);

 private:
  struct Reading;

  std::int32_t channel_;
  StreamLineSource::Opener opener_;
  ErrorSink* sink_ = nullptr;
  // Never destroyed when the process ends: the run may end in the middle of
  // a read.
  Reading* reading_ = nullptr;
};

}  // namespace bocal
