// Lines of a channel read from an open stream of the platform: the keyboard
// (channel 5, standard input) and the table file (channel 7).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "runtime/error_report.h"
#include "runtime/platform.h"
#include "textio/line_source.h"

namespace bocal {

class DescriptorLineSource final : public LineSource {
 public:
  // Gives the stream of the channel, opening it if need be; called once,
  // just before the first bytes are needed, with the statement number of the
  // read in progress. It reports its own failures.
  using Opener = std::function<platform::Handle(std::int32_t statement)>;

  DescriptorLineSource(Opener opener, std::int32_t channel, ErrorSink& sink,
                       std::size_t pieceSize = kDefaultPieceSize);

 private:
  std::size_t supply(char* buffer, std::size_t size) override;

  Opener opener_;
  std::int32_t channel_;
  ErrorSink& sink_;
  platform::Handle stream_ = platform::Handle::None;
  bool opened_ = false;
};

}  // namespace bocal
