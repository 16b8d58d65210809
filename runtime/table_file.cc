#include "runtime/table_file.h"

#include <string>

#include "report/error_report.h"
#include "report/io_error_insert.h"
#include "report/monitor.h"
#include "runtime/channel_numbers.h"
#include "runtime/run_state.h"

namespace bocal {

namespace {

struct TableChannel {
  std::int32_t channel = kTableChannel;
  std::string name;  // as connected, whatever its length
  platform::Handle file = platform::Handle::None;
};

TableChannel table;

[[noreturn]] void refuse(Message message, std::string insert = {}) {
  raiseError(ErrorReport::of(message, table.channel, runState().statement, std::move(insert)));
}

}  // namespace

void connectTableFile(std::int32_t channel, std::string_view name, std::int32_t statement) {
  enterStatement(statement);
  table.channel = channel;
  table.name.assign(name);
  runState().channelsInUse = true;

  if (platform::queryFile(table.name.c_str()) != platform::FileKind::Missing) return;
  // Missing: leave an empty table behind. Create-exclusive and without
  // following a link, so a dangling link never makes a file somewhere else.
  if (const int error = platform::createEmptyFile(table.name.c_str()); error != 0) {
    refuse(Message::IoError, systemCallInsert("open", error));
  }
}

platform::Handle openTableFile() {
  if (table.file != platform::Handle::None) return table.file;
  // Asked before the open, so that a directory that may not be opened (no
  // read permission) is reported as a directory, not as a refused open.
  if (platform::queryFile(table.name.c_str()) == platform::FileKind::Directory) {
    refuse(Message::Directory);
  }
  // The table is only ever read, so it is opened for reading alone. A
  // directory that took the name after the status query is caught by the
  // open itself.
  const platform::OpenedFile opened = platform::openForReading(table.name.c_str());
  if (opened.directory) refuse(Message::Directory);
  if (opened.handle == platform::Handle::None) {
    refuse(Message::IoError, systemCallInsert("open", opened.error));
  }
  table.file = opened.handle;
  return table.file;
}

void closeTableFile() {
  if (table.file != platform::Handle::None) {
    platform::close(table.file);
    table.file = platform::Handle::None;
  }
}

void resetTableFile() { table = TableChannel{}; }

}  // namespace bocal
