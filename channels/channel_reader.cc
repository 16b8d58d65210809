/*
 * Builds the line source and its free-form reader together at the first read after a release, then
 * keeps both for later reads.
 */
#include "channels/channel_reader.h"

#include <utility>

#include "channels/screen.h"
#include "textio/free_form_reader.h"

namespace bocal {

struct ChannelReader::Reading {
  Reading(std::int32_t channel, const StreamLineSource::Opener& opener, ErrorSink& sink)
      : source(opener, channel, sink), reader(source, channel, sink) {}
  // Declared before reader, which is built over it and destroyed first.
  StreamLineSource source;
  FreeFormReader reader;
};

ChannelReader::ChannelReader(std::int32_t channel, StreamLineSource::Opener opener)
    : channel_(channel), opener_(std::move(opener)) {}

ChannelReader::~ChannelReader() = default;

void ChannelReader::reset(ErrorSink& sink) {
  release();
  sink_ = &sink;
}

void ChannelReader::release() noexcept { reading_.reset(); }

void ChannelReader::readReals(std::span<float> targets) {
  screen().flushOrRaise();
  // Needs an earlier reset(), since sink_ starts null; opener_ is copied, so a later run can open
  // again.
  if (reading_ == nullptr) reading_ = std::make_unique<Reading>(channel_, opener_, *sink_);
  reading_->reader.readReals(targets);
}

}  // namespace bocal
