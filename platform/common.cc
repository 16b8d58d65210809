// The platform layer's rules that hold on every system, written once over
// the primitives of the system the build chose (primitives.h).
#include "platform/platform.h"

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "platform/primitives.h"

namespace bocal::platform {

namespace {

// Set once, before the system's exception hook can call it.
ExceptionHandler installedHandler = nullptr;

constexpr auto kLargestOffset = static_cast<std::uint64_t>(INT64_MAX);

}  // namespace

namespace native {

void reportProcessorException(ProcessorException exception) {
  installedHandler(exception);
  // A handler returns only by mistake. Its report has been written, so the
  // run ends here rather than in the system's own handling of the fault.
  exitNow(kProcessorExceptionStatus);
}

}  // namespace native

int shownErrorNumber(int error) { return native::shownErrorNumber(error); }

StandardStreamsPresent takeStandardStreams() { return native::takeStandardStreams(); }

Handle standardStream(StandardStream which) { return native::standardStream(which); }

bool isConsole(Handle handle) { return handle != Handle::None && native::isConsole(handle); }

Transfer writeAllCounted(Handle handle, std::string_view bytes) {
  if (handle == Handle::None) return {0, EBADF};
  Transfer moved;
  while (moved.count < bytes.size()) {
    const Transfer written =
        native::writeSome(handle, bytes.data() + moved.count, bytes.size() - moved.count);
    moved.error = written.error;
    // A device that accepts nothing would loop forever.
    if (moved.error == 0 && written.count == 0) moved.error = EIO;
    if (moved.error != 0) break;
    moved.count += written.count;
  }
  return moved;
}

int writeAll(Handle handle, std::string_view bytes) { return writeAllCounted(handle, bytes).error; }

Transfer readSome(Handle handle, char* buffer, std::size_t size) {
  if (handle == Handle::None) return {0, EBADF};
  return native::readSome(handle, buffer, size);
}

Transfer readAt(Handle handle, char* buffer, std::size_t size, std::uint64_t offset) {
  if (handle == Handle::None) return {0, EBADF};
  if (offset > kLargestOffset) return {0, EINVAL};
  return native::readAt(handle, buffer, size, offset);
}

Transfer copyFromFile(Handle from, std::uint64_t offset, Handle to, std::size_t size) {
  if (from == Handle::None || to == Handle::None) return {0, EBADF};
  if (offset > kLargestOffset || size > kLargestOffset - offset) return {0, EINVAL};
  Transfer moved;
  while (moved.count < size) {
    const Transfer done = native::copySome(from, offset + moved.count, to, size - moved.count);
    if (done.error != 0) {
      moved.error = done.error;
      break;
    }
    if (done.count == 0) break;  // the end of `from`
    moved.count += done.count;
  }
  return moved;
}

void enlargePipe(Handle handle) {
  if (handle != Handle::None) native::enlargePipe(handle);
}

std::int64_t positionOfFile(Handle handle) {
  return handle == Handle::None ? -1 : native::positionOfFile(handle);
}

bool writeToConsole(std::string_view bytes) {
  const Handle console = native::openConsole();
  if (console == Handle::None) return false;
  const bool written = writeAll(console, bytes) == 0;
  native::close(console);
  return written;
}

FileKind queryFile(const char* name) { return native::queryFile(name); }

int createEmptyFile(const char* name) { return native::createEmptyFile(name); }

OpenedFile openForReading(const char* name) { return native::openForReading(name); }

OpenedFile openTemporaryFile() { return native::openTemporaryFile(); }

void close(Handle handle) {
  if (handle != Handle::None) native::close(handle);
}

void installExceptionGuard(ExceptionHandler handler) {
  installedHandler = handler;
  native::catchProcessorExceptions();
}

void exitNow(int status) { native::exitNow(status); }

}  // namespace bocal::platform
