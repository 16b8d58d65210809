// The platform layer's primitives on WASI (preview 1), where the program is a
// WebAssembly command run by a host (the node launcher, the web page):
// descriptors the host gives, files of the one directory it opens for the
// program (the working directory), and no signals: a processor exception is
// a trap that ends the instance, after which the host calls
// bocal_processor_exception.
#include "platform/primitives.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wasi/api.h>

namespace bocal::platform::native {

namespace {

int descriptor(Handle handle) { return static_cast<int>(handle); }
Handle handleOf(int fd) { return static_cast<Handle>(fd); }

// ---- Error numbers ---------------------------------------------------------

// A name outside the directory the host opened is refused for want of the
// capability: to the program, a permission it does not have.
int refusal(int error) { return error == ENOTCAPABLE ? EACCES : error; }

// ---- Descriptors ---------------------------------------------------------

bool descriptorStatus(int fd, __wasi_fdstat_t& status) {
  return __wasi_fd_fdstat_get(static_cast<__wasi_fd_t>(fd), &status) == __WASI_ERRNO_SUCCESS;
}

bool isRegularFile(int fd) {
  __wasi_fdstat_t status;
  return descriptorStatus(fd, status) && status.fs_filetype == __WASI_FILETYPE_REGULAR_FILE;
}

// A host may hand over its pipes in non-blocking mode (node does): a
// transfer that would block is then refused with EAGAIN, and the program
// waits for the stream to be ready instead. False when it cannot wait.
bool waitUntilReady(int fd, short events) {
  pollfd wanted{fd, events, 0};
  for (;;) {
    if (::poll(&wanted, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

StandardStreamsPresent takeStandardStreams() {
  // A host gives the three streams or leaves a number unused; descriptors the
  // program opens later are numbered after the host's own (its directory), so
  // an absent stream's number is never taken by the table file. There is no
  // broken-pipe signal to turn off: a refused write comes back as an error.
  __wasi_fdstat_t status;
  StandardStreamsPresent present;
  present.input = descriptorStatus(STDIN_FILENO, status);
  present.output = descriptorStatus(STDOUT_FILENO, status);
  present.error = descriptorStatus(STDERR_FILENO, status);
  return present;
}

Handle standardStream(StandardStream which) {
  switch (which) {
    case StandardStream::Input:
      return handleOf(STDIN_FILENO);
    case StandardStream::Output:
      return handleOf(STDOUT_FILENO);
    case StandardStream::Error:
      return handleOf(STDERR_FILENO);
  }
  return Handle::None;
}

bool isConsole(Handle handle) {
  // The host marks a console as a character device; a device that can seek
  // (the null device) is not one.
  __wasi_fdstat_t status;
  return descriptorStatus(descriptor(handle), status) &&
         status.fs_filetype == __WASI_FILETYPE_CHARACTER_DEVICE &&
         (status.fs_rights_base & (__WASI_RIGHTS_FD_SEEK | __WASI_RIGHTS_FD_TELL)) == 0;
}

Transfer writeSome(Handle handle, const char* data, std::size_t size) {
  for (;;) {
    ssize_t written = ::write(descriptor(handle), data, size);
    if (written >= 0) return {static_cast<std::size_t>(written), 0};
    if (errno == EAGAIN && waitUntilReady(descriptor(handle), POLLOUT)) continue;
    if (errno != EINTR) return {0, refusal(errno)};
  }
}

Transfer readSome(Handle handle, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(descriptor(handle), buffer, size);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno == EAGAIN && waitUntilReady(descriptor(handle), POLLIN)) continue;
    if (errno != EINTR) return {0, refusal(errno)};
  }
}

Transfer readAt(Handle handle, char* buffer, std::size_t size, std::uint64_t offset) {
  for (;;) {
    ssize_t got = ::pread(descriptor(handle), buffer, size, static_cast<off_t>(offset));
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, refusal(errno)};
  }
}

Transfer copySome(Handle /*from*/, std::uint64_t /*offset*/, Handle /*to*/, std::size_t /*size*/) {
  // WASI has no copy between two descriptors: the caller moves the bytes.
  return {0, ENOSYS};
}

void enlargePipe(Handle /*handle*/) {
  // The host sizes its own pipes.
}

std::int64_t positionOfFile(Handle handle) {
  if (!isRegularFile(descriptor(handle))) return -1;
  const off_t position = ::lseek(descriptor(handle), 0, SEEK_CUR);
  return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

// WASI's C library numbers its errors in an order of its own; message 22
// shows the numbers the C runtimes of Linux and Windows give (the same for
// these), so that it reads the same everywhere.
int shownErrorNumber(int error) {
  struct Number {
    int wasi;
    int shown;
  };
  static constexpr Number kNumbers[] = {
      {EPERM, 1},   {ENOENT, 2},   {ESRCH, 3},      {EINTR, 4},       {EIO, 5},
      {ENXIO, 6},   {E2BIG, 7},    {ENOEXEC, 8},    {EBADF, 9},       {ECHILD, 10},
      {EAGAIN, 11}, {ENOMEM, 12},  {EACCES, 13},    {EFAULT, 14},     {EBUSY, 16},
      {EEXIST, 17}, {EXDEV, 18},   {ENODEV, 19},    {ENOTDIR, 20},    {EISDIR, 21},
      {EINVAL, 22}, {ENFILE, 23},  {EMFILE, 24},    {ENOTTY, 25},     {ETXTBSY, 26},
      {EFBIG, 27},  {ENOSPC, 28},  {ESPIPE, 29},    {EROFS, 30},      {EMLINK, 31},
      {EPIPE, 32},  {EDOM, 33},    {ERANGE, 34},    {EDEADLK, 35},    {ENAMETOOLONG, 36},
      {ENOLCK, 37}, {ENOSYS, 38},  {ENOTEMPTY, 39}, {ELOOP, 40},      {EOVERFLOW, 75},
      {EILSEQ, 84}, {ENOTSUP, 95}, {EDQUOT, 122},   {ECANCELED, 125},
  };
  for (const Number& number : kNumbers) {
    if (number.wasi == error) return number.shown;
  }
  return error;
}

Handle openConsole() {
  // A WASI command reaches the console only through the streams it was given.
  return Handle::None;
}

void close(Handle handle) { ::close(descriptor(handle)); }

// ---- Files of the working directory --------------------------------------

FileKind queryFile(const char* name) {
  struct stat status;
  if (::stat(name, &status) != 0) return FileKind::Missing;
  return S_ISDIR(status.st_mode) ? FileKind::Directory : FileKind::Other;
}

int createEmptyFile(const char* name) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (fd < 0) return refusal(errno);
  ::close(fd);
  return 0;
}

OpenedFile openForReading(const char* name) {
  OpenedFile opened;
  int fd = ::open(name, O_RDONLY);
  if (fd < 0) {
    opened.error = errno == EISDIR ? 0 : refusal(errno);
    opened.directory = errno == EISDIR;
    return opened;
  }
  struct stat status;
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    opened.directory = true;
    return opened;
  }
  opened.handle = handleOf(fd);
  return opened;
}

OpenedFile openTemporaryFile() {
  // A WASI command is given one directory, the working directory: the file is
  // made there under a random name, exclusively, and its name removed as soon
  // as it is open, so that it goes when it is closed or the run ends.
  OpenedFile opened;
  constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuv";
  char name[] = ".bocal-kept-XXXXXXXXXXXX";
  constexpr std::size_t kRandomAt = sizeof ".bocal-kept-" - 1;
  for (int attempt = 0; attempt < 16; ++attempt) {
    unsigned char random[sizeof name - 1 - kRandomAt];
    if (__wasi_random_get(random, sizeof random) != __WASI_ERRNO_SUCCESS) {
      opened.error = EIO;
      return opened;
    }
    for (std::size_t i = 0; i < sizeof random; ++i) name[kRandomAt + i] = kDigits[random[i] % 32];
    int fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      ::unlink(name);
      opened.handle = handleOf(fd);
      return opened;
    }
    if (errno != EEXIST) break;
  }
  opened.error = refusal(errno);
  return opened;
}

// ---- Processor exceptions --------------------------------------------------

namespace {

// Set by catchProcessorExceptions: before, a trap is the host's to report.
bool catching = false;

// The report runs on a stack of its own, as a signal handler would, since
// after a stack overflow the program's stack pointer has left its memory.
alignas(16) char reportStack[1 << 16];

// Below this much from the foot of the stack (the stack comes first in
// memory, below the program's data), or past the end of memory where it
// wraps round, the stack pointer is the stack running out.
constexpr std::uintptr_t kReach = std::uintptr_t{64} * 1024;

bool stackRanOut(std::uintptr_t stackPointer) {
  const std::uintptr_t memoryEnd =
      static_cast<std::uintptr_t>(__builtin_wasm_memory_size(0)) * 65536;
  return stackPointer < kReach || stackPointer >= memoryEnd;
}

// The host's numbering of a trap (bocal_processor_exception below) as the
// processor exception it stands for, on its own stack.
[[noreturn]] __attribute__((noinline)) void reportTrap(int kind, std::uintptr_t stackPointer) {
  ProcessorException exception = ProcessorException::AccessViolation;
  if (kind == 1) exception = ProcessorException::IllegalInstruction;
  // The host sees an exhausted call stack of its own; running out of the
  // program's memory stack it sees as an access out of bounds.
  if (kind == 2 || stackRanOut(stackPointer)) exception = ProcessorException::StackOverflow;
  reportProcessorException(exception);
}

}  // namespace

void catchProcessorExceptions() { catching = true; }

void exitNow(int status) { __wasi_proc_exit(static_cast<__wasi_exitcode_t>(status)); }

}  // namespace bocal::platform::native

// Called by the host after a trap ended the run, with what the trap was: 0 an
// access violation (an access outside memory), 1 an illegal instruction
// (unreachable code), 2 the host's call stack exhausted. It writes the
// program's report and ends with status 240; before the guard is installed
// it returns, and the host reports the trap its own way.
extern "C" __attribute__((export_name("bocal_processor_exception"))) void bocalProcessorException(
    int kind) {
  if (!bocal::platform::native::catching) return;
  std::uintptr_t stackPointer;
  const std::uintptr_t reportTop =
      reinterpret_cast<std::uintptr_t>(bocal::platform::native::reportStack) +
      sizeof bocal::platform::native::reportStack;
  // Nothing of this function lives on the stack, so the switch is safe here.
  asm volatile(
      ".globaltype __stack_pointer, i32\n"
      "global.get __stack_pointer\n"
      "local.set %0\n"
      "local.get %1\n"
      "global.set __stack_pointer\n"
      : "=&r"(stackPointer)
      : "r"(reportTop));
  bocal::platform::native::reportTrap(kind, stackPointer);
}

// ---- The command's start ----------------------------------------------------

// The linker wraps every export of a command whose start leaves the static
// constructors to it in a fresh run of those constructors; the report after
// a trap must find the run's state as the trap left it. So the program has
// its own start, which runs them once itself (and is linked instead of the C
// library's, see CMakeLists.txt): the export is then called as it is.
// The linker's and the C library's names. NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" void __wasm_call_ctors();
extern "C" int __original_main();  // NOLINT(bugprone-reserved-identifier)

extern "C" __attribute__((export_name("_start"))) void _start() {
  __wasm_call_ctors();
  std::exit(__original_main());
}
