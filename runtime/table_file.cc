#include "runtime/table_file.h"

#include "runtime/channels.h"
#include "runtime/platform_io.h"
#include "runtime/report_error.h"
#include "runtime/runtime_state.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace bocal {

namespace {

struct TableChannel {
  std::int32_t channel = kTableChannel;
  char name[64] = {};
  int fd = -1;
};

TableChannel table;

[[noreturn]] void refuse(Message message, std::int32_t statement, std::string insert) {
  ErrorReport report;
  report.message = message;
  report.channel = table.channel;
  report.statement = statement;
  report.insert = std::move(insert);
  raiseError(report);
}

}  // namespace

void connectTableFile(std::int32_t channel, std::string_view name, std::int32_t statement) {
  enterStatement(statement);
  table.channel = channel;
  const std::size_t length = name.size() < sizeof table.name - 1 ? name.size() : sizeof table.name - 1;
  name.copy(table.name, length);
  table.name[length] = '\0';
  runtimeState().channelsInUse = true;

  struct stat status;
  if (::stat(table.name, &status) == 0) return;
  // Missing: leave an empty table behind. Create-exclusive and without
  // following a link, so a dangling link never makes a file somewhere else.
  int fd = ::open(table.name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) refuse(Message::IoError, statement, systemCallInsert("open", errno));
  ::close(fd);
}

int openTableFile(std::int32_t statement) {
  if (table.fd >= 0) return table.fd;
  struct stat status;
  // Asked before the open, so that a directory that may not be opened (no
  // read permission) is reported as a directory, not as a refused open.
  if (::stat(table.name, &status) == 0 && S_ISDIR(status.st_mode)) refuse(Message::Directory, statement, {});
  // The table is only ever read, so it is opened for reading alone.
  int fd = ::open(table.name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) refuse(Message::IoError, statement, systemCallInsert("open", errno));
  // Opening a directory for reading succeeds: one that took the name after
  // the status query is caught here.
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    refuse(Message::Directory, statement, {});
  }
  table.fd = fd;
  return fd;
}

void closeTableFile() {
  if (table.fd >= 0) {
    ::close(table.fd);
    table.fd = -1;
  }
}

}  // namespace bocal
