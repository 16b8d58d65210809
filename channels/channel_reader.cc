#include "channels/channel_reader.h"

#include "channels/screen.h"
#include "textio/free_form_reader.h"

namespace bocal {

struct ChannelReader::Reading {
  Reading(std::int32_t channel, const StreamLineSource::Opener& opener, ErrorSink& sink)
      : source(opener, channel, sink), reader(source, channel, sink) {}
  StreamLineSource source;
  FreeFormReader reader;
};

void ChannelReader::reset(ErrorSink& sink) {
  release();
  sink_ = &sink;
}

void ChannelReader::release() noexcept {
  delete reading_;
  reading_ = nullptr;
}

void ChannelReader::readReals(std::span<float> targets) {
  screen().flushOrRaise();
  if (reading_ == nullptr) reading_ = new Reading(channel_, opener_, *sink_);
  reading_->reader.readReals(targets);
}

}  // namespace bocal
