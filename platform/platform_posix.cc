// The platform layer's primitives on POSIX systems: descriptors, terminals,
// signals.
#include "platform/primitives.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#if defined(__linux__)
#include <sys/sendfile.h>
#endif
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

namespace bocal::platform::native {

namespace {

int descriptor(Handle handle) { return static_cast<int>(handle); }
Handle handleOf(int fd) { return static_cast<Handle>(fd); }

bool holdOnDevNull(int fd) {
  struct stat status;
  if (::fstat(fd, &status) == 0) return true;
  // Closed at start: keep the number taken, so that nothing the program opens
  // later (the table file) becomes this standard stream by accident.
  int held = ::open("/dev/null", O_RDWR);
  if (held >= 0 && held != fd) {
    ::dup2(held, fd);
    ::close(held);
  }
  return false;
}

// The exception handler runs on its own stack, so that a stack overflow can
// be reported.
alignas(16) char alternateStack[1 << 16];

// The stack pointer when the fault came, where this processor's context is
// known; 0 where it is not.
std::uintptr_t faultStackPointer(const void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_ESP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.sp);
#elif defined(__arm__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.arm_sp);
#elif defined(__s390x__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[15]);
#else
  (void)uc;
  return 0;
#endif
}

// A fault close to the stack pointer is the stack running out.
bool nearStackPointer(const siginfo_t* info, const void* context) {
  const std::uintptr_t sp = faultStackPointer(context);
  if (sp == 0) return false;
  const auto addr = reinterpret_cast<std::uintptr_t>(info->si_addr);
  constexpr std::uintptr_t kReach = std::uintptr_t{64} * 1024;
  return addr + kReach >= sp && addr <= sp + kReach;
}

// The i386 ABI lets code keep SSE values on the stack with aligned moves, so
// it counts on 16-byte alignment at every call. The kernel enters a handler
// so aligned, but qemu-i386 (the emulator that runs the 32-bit build on
// 64-bit machines) may enter it 4 bytes off: the handler aligns its own.
#if defined(__i386__)
#define BOCAL_SIGNAL_ENTRY __attribute__((force_align_arg_pointer))
#else
#define BOCAL_SIGNAL_ENTRY
#endif

BOCAL_SIGNAL_ENTRY
void onSignal(int signal, siginfo_t* info, void* context) {
  ProcessorException exception = ProcessorException::AccessViolation;
  if (signal == SIGILL) {
    exception = ProcessorException::IllegalInstruction;
  } else if (nearStackPointer(info, context)) {
    exception = ProcessorException::StackOverflow;
  }
  reportProcessorException(exception);
}

}  // namespace

StandardStreamsPresent takeStandardStreams() {
  StandardStreamsPresent present;
  present.input = holdOnDevNull(STDIN_FILENO);
  present.output = holdOnDevNull(STDOUT_FILENO);
  present.error = holdOnDevNull(STDERR_FILENO);
  // A closed pipe on standard output is a refused write to report, not a
  // silent death. Console interrupts keep their default.
  (void)std::signal(SIGPIPE, SIG_IGN);  // cannot fail for SIGPIPE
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

bool isConsole(Handle handle) { return ::isatty(descriptor(handle)) == 1; }

Transfer writeSome(Handle handle, const char* data, std::size_t size) {
  for (;;) {
    ssize_t written = ::write(descriptor(handle), data, size);
    if (written >= 0) return {static_cast<std::size_t>(written), 0};
    if (errno != EINTR) return {0, errno};
  }
}

Transfer readSome(Handle handle, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(descriptor(handle), buffer, size);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

Transfer readAt(Handle handle, char* buffer, std::size_t size, std::uint64_t offset) {
  for (;;) {
    ssize_t got = ::pread(descriptor(handle), buffer, size, static_cast<off_t>(offset));
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

Transfer copySome(Handle from, std::uint64_t offset, Handle to, std::size_t size) {
#if defined(__linux__)
  // Neither call takes more than this at once.
  constexpr std::size_t kMostAtOnce = 0x7ffff000;
  const std::size_t want = std::min(size, kMostAtOnce);
  // Between two files of one file system copy_file_range may share the
  // blocks or copy inside the file system; where it refuses (another file
  // system, a pipe), sendfile still copies within the kernel.
  for (;;) {
    loff_t rangeAt = static_cast<loff_t>(offset);
    const ssize_t done =
        ::copy_file_range(descriptor(from), &rangeAt, descriptor(to), nullptr, want, 0);
    if (done >= 0) return {static_cast<std::size_t>(done), 0};
    if (errno != EINTR) break;
  }
  for (;;) {
    off_t sendAt = static_cast<off_t>(offset);
    const ssize_t done = ::sendfile(descriptor(to), descriptor(from), &sendAt, want);
    if (done >= 0) return {static_cast<std::size_t>(done), 0};
    if (errno != EINTR) return {0, errno};
  }
#else
  (void)from;
  (void)offset;
  (void)to;
  (void)size;
  return {0, ENOSYS};
#endif
}

int shownErrorNumber(int error) { return error; }

void enlargePipe(Handle handle) {
#if defined(F_SETPIPE_SZ)
  // A megabyte is what an ordinary user may ask for by default.
  constexpr int kPipeBuffer = 1 << 20;
  struct stat status;
  if (::fstat(descriptor(handle), &status) == 0 && S_ISFIFO(status.st_mode))
    (void)::fcntl(descriptor(handle), F_SETPIPE_SZ, kPipeBuffer);
#else
  (void)handle;
#endif
}

std::int64_t positionOfFile(Handle handle) {
  struct stat status;
  if (::fstat(descriptor(handle), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  const off_t position = ::lseek(descriptor(handle), 0, SEEK_CUR);
  return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

Handle openConsole() {
  const int console = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  return console < 0 ? Handle::None : handleOf(console);
}

FileKind queryFile(const char* name) {
  struct stat status;
  if (::stat(name, &status) != 0) return FileKind::Missing;
  return S_ISDIR(status.st_mode) ? FileKind::Directory : FileKind::Other;
}

int createEmptyFile(const char* name) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

OpenedFile openForReading(const char* name) {
  OpenedFile opened;
  int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    opened.error = errno;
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
  OpenedFile opened;
  const char* directory = std::getenv("TMPDIR");
  if (directory == nullptr || *directory == '\0') directory = "/tmp";
  int fd = -1;
#if defined(O_TMPFILE)
  // A file without a name from the start, where the file system allows it.
  fd = ::open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    opened.handle = handleOf(fd);
    return opened;
  }
#endif
  std::string_view base(directory);
  char pattern[4096];
  constexpr std::string_view kName = "/bocal-XXXXXX";
  if (base.size() + kName.size() >= sizeof pattern) {
    opened.error = ENAMETOOLONG;
    return opened;
  }
  std::size_t n = base.copy(pattern, base.size());
  n += kName.copy(pattern + n, kName.size());
  pattern[n] = '\0';
  fd = ::mkostemp(pattern, O_CLOEXEC);
  if (fd < 0) {
    opened.error = errno;
    return opened;
  }
  // Nameless from here on: the file goes when its descriptor is closed.
  ::unlink(pattern);
  opened.handle = handleOf(fd);
  return opened;
}

void close(Handle handle) { ::close(descriptor(handle)); }

void catchProcessorExceptions() {
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  ::sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = onSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGILL}) ::sigaction(signal, &action, nullptr);
}

void exitNow(int status) { ::_exit(status); }

}  // namespace bocal::platform::native
