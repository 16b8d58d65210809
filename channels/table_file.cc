#include "channels/table_file.h"

#include <utility>

#include "channels/channel_numbers.h"
#include "channels/screen.h"
#include "report/io_error_insert.h"

namespace bocal {

namespace {

TableFile theTableFile;

}  // namespace

TableFile& tableFile() noexcept { return theTableFile; }

// The file is opened at its first read, not when it is connected.
TableFile::TableFile() : input_(kTableChannel, [this] { return openTableFile(); }) {}

void TableFile::reset(ErrorSink& sink) {
  name_.clear();
  file_ = platform::Handle::None;
  sink_ = &sink;
  input_.reset(sink);
}

void TableFile::refuse(Message message, std::string insert) {
  raiseReport(*sink_, ErrorReport::of(message, kTableChannel, std::move(insert)));
}

void TableFile::connectTableFile(std::string_view name) {
  screen().flushOrRaise();
  name_.assign(name);
  if (platform::queryFile(name_.c_str()) != platform::FileKind::Missing) return;
  // Missing: leave an empty table behind. Create-exclusive and without
  // following a link, so a dangling link never makes a file somewhere else.
  if (const int error = platform::createEmptyFile(name_.c_str()); error != 0) {
    refuse(Message::IoError, systemCallInsert("open", error));
  }
}

platform::Handle TableFile::openTableFile() {
  if (file_ != platform::Handle::None) return file_;
  // Asked before the open, so that a directory that may not be opened (no
  // read permission) is reported as a directory, not as a refused open.
  if (platform::queryFile(name_.c_str()) == platform::FileKind::Directory) {
    refuse(Message::Directory);
  }
  // The table is only ever read, so it is opened for reading alone. A
  // directory that took the name after the status query is caught by the
  // open itself.
  const platform::OpenedFile opened = platform::openForReading(name_.c_str());
  if (opened.directory) refuse(Message::Directory);
  if (opened.handle == platform::Handle::None) {
    refuse(Message::IoError, systemCallInsert("open", opened.error));
  }
  file_ = opened.handle;
  return file_;
}

void TableFile::close() noexcept {
  if (file_ != platform::Handle::None) {
    platform::close(file_);
    file_ = platform::Handle::None;
  }
}

}  // namespace bocal
