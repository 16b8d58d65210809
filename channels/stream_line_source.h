// Lines of a channel read from an open stream of the platform: the keyboard
// (channel 5, standard input) and the table file (channel 7).
//
// A report shows the current line whole, however long. From a file that can
// be positioned the line is read again from its starting offset; from a pipe
// or a console it is kept as it passes (KeptLine): in memory up to
// `keptInMemory` bytes, the rest in a temporary file. What lies in a file is
// offered to the report's sink there, so that it can be copied from file to
// file by the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "channels/kept_line.h"
#include "platform/platform.h"
#include "report/error_report.h"
#include "textio/line_source.h"

namespace bocal {

class StreamLineSource final : public LineSource {
 public:
  // Gives the stream of the channel, opening it if need be; called once,
  // just before the first bytes are needed. It reports its own failures.
  using Opener = std::function<platform::Handle()>;

  static constexpr std::size_t kDefaultKeptInMemory = std::size_t{1} << 20;

  StreamLineSource(Opener opener, std::int32_t channel, ErrorSink& sink,
                   std::size_t pieceSize = kDefaultPieceSize,
                   std::size_t keptInMemory = kDefaultKeptInMemory);

 private:
  std::size_t supply(char* buffer, std::size_t size) override;
  void lineStarts(std::uint64_t offset) override;
  void linePasses(std::string_view bytes) override;
  std::size_t readAgain(std::uint64_t offset, char* buffer, std::size_t size) override;
  std::uint64_t offerAgain(std::uint64_t offset, std::uint64_t size, PieceSink& sink) override;

  Opener opener_;
  std::int32_t channel_;
  ErrorSink& sink_;
  platform::Handle stream_ = platform::Handle::None;
  bool opened_ = false;
  std::int64_t fileStart_ = -1;  // a positionable file: the offset of the channel's first byte
  KeptLine kept_;
};

}  // namespace bocal
