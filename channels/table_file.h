// Channel 7, the sensitivity table file.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "channels/channel_reader.h"
#include "platform/platform.h"
#include "report/error_report.h"

namespace bocal {

// The table file's name, in the working directory.
inline constexpr std::string_view kTableFileName = "quenvartis.dat";

class TableFile {
 public:
  TableFile();

  // Start-up: not connected, not open; faults are raised through `sink`. The
  // reader of the last run, if any, is let go first.
  void reset(ErrorSink& sink);

  // Lets go of the reader while the platform that made it still answers.
  void release() noexcept { input_.release(); }

  // Connects the channel to `name` in the working directory and creates the
  // file empty when it is missing. Failure to create it is raised
  // (Message::IoError, system call "open").
  void connectTableFile(std::string_view name);

  // One free-form read operation of a real value into each of `targets`. The
  // screen's waiting lines go out first. The first read opens the file.
  void readReals(std::span<float> targets) { input_.readReals(targets); }

  // Closes the file if it is open; it stays on disk. Never reports: also
  // reached from the processor-exception handler.
  void close() noexcept;

 private:
  // Opens the connected file for reading only. The program never writes the
  // table, and a read-write open with a fallback to reading only would
  // succeed and fail in the same cases: writing is never allowed where
  // reading is refused, and where writing is refused the fallback opens for
  // reading, so the user sees the same table read or the same report (with
  // the same error). A directory is Message::Directory, a refusal
  // Message::IoError (system call "open").
  platform::Handle openTableFile();
  [[noreturn]] void refuse(Message message, std::string insert = {});

  std::string name_;  // as connected, whatever its length
  platform::Handle file_ = platform::Handle::None;
  ErrorSink* sink_ = nullptr;
  ChannelReader input_;
};

// The run's table file.
TableFile& tableFile() noexcept;

}  // namespace bocal
