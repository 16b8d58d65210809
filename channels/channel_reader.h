// The reading side of an input channel (the keyboard, the table file): its
// lines, read from the channel's stream, and the free-form reader over them,
// made at the channel's first read. Each keeps its line position and its end
// of input from one read operation to the next, for the whole run.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "channels/stream_line_source.h"
#include "report/error_report.h"

namespace bocal {

class ChannelReader {
 public:
  // Both stand in the .cc, where Reading is complete.
  ChannelReader(std::int32_t channel, StreamLineSource::Opener opener);
  ~ChannelReader();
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
  // Made at the first read, let go by release(). A run never comes to its
  // destructor: the program ends by the platform's exit, which runs none (a
  // run may end in the middle of a read, inside this reader), and a run in
  // memory lets it go with release() while its platform still answers.
  std::unique_ptr<Reading> reading_;
};

}  // namespace bocal
