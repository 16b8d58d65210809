// The reading side of an input channel: its lines, read from the channel's
// stream, and the free-form reader over them. Each keeps its line position
// and its end of input from one read operation to the next, for the whole
// run.
#pragma once

#include <cstdint>
#include <utility>

#include "channels/stream_line_source.h"
#include "report/error_report.h"
#include "textio/free_form_reader.h"

namespace bocal {

struct ChannelReader {
  ChannelReader(std::int32_t channel, StreamLineSource::Opener opener, ErrorSink& sink)
      : source(std::move(opener), channel, sink), reader(source, channel, sink) {}
  StreamLineSource source;
  FreeFormReader reader;
};

}  // namespace bocal
