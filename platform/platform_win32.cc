// The platform layer's primitives on Windows: handles, the console,
// vectored exceptions.
//
// Every transfer is raw (ReadFile and WriteFile): the program writes its own
// CR LF, removes carriage returns and stops at Ctrl-Z itself, so a text-mode
// stream of the C runtime would double them.
#include "platform/primitives.h"

#include <cerrno>
#include <cstdint>

#include <windows.h>

namespace bocal::platform::native {

namespace {

HANDLE nativeOf(Handle handle) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
}
Handle handleOf(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return Handle::None;
  return static_cast<Handle>(reinterpret_cast<std::intptr_t>(handle));
}

// The C runtime's errno value for a system error code: its own table, plus
// the codes of a pipe whose reader has gone, which it leaves at EINVAL.
int errnoOf(DWORD code) {
  struct Mapping {
    DWORD code;
    int error;
  };
  static constexpr Mapping kMappings[] = {
      {ERROR_INVALID_FUNCTION, EINVAL},    {ERROR_FILE_NOT_FOUND, ENOENT},
      {ERROR_PATH_NOT_FOUND, ENOENT},      {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
      {ERROR_ACCESS_DENIED, EACCES},       {ERROR_INVALID_HANDLE, EBADF},
      {ERROR_ARENA_TRASHED, ENOMEM},       {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
      {ERROR_INVALID_BLOCK, ENOMEM},       {ERROR_BAD_ENVIRONMENT, E2BIG},
      {ERROR_BAD_FORMAT, ENOEXEC},         {ERROR_INVALID_ACCESS, EINVAL},
      {ERROR_INVALID_DATA, EINVAL},        {ERROR_INVALID_DRIVE, ENOENT},
      {ERROR_CURRENT_DIRECTORY, EACCES},   {ERROR_NOT_SAME_DEVICE, EXDEV},
      {ERROR_NO_MORE_FILES, ENOENT},       {ERROR_LOCK_VIOLATION, EACCES},
      {ERROR_BAD_NETPATH, ENOENT},         {ERROR_NETWORK_ACCESS_DENIED, EACCES},
      {ERROR_BAD_NET_NAME, ENOENT},        {ERROR_FILE_EXISTS, EEXIST},
      {ERROR_CANNOT_MAKE, EACCES},         {ERROR_FAIL_I24, EACCES},
      {ERROR_INVALID_PARAMETER, EINVAL},   {ERROR_NO_PROC_SLOTS, EAGAIN},
      {ERROR_DRIVE_LOCKED, EACCES},        {ERROR_BROKEN_PIPE, EPIPE},
      {ERROR_DISK_FULL, ENOSPC},           {ERROR_INVALID_TARGET_HANDLE, EBADF},
      {ERROR_WAIT_NO_CHILDREN, ECHILD},    {ERROR_CHILD_NOT_COMPLETE, ECHILD},
      {ERROR_DIRECT_ACCESS_HANDLE, EBADF}, {ERROR_NEGATIVE_SEEK, EINVAL},
      {ERROR_SEEK_ON_DEVICE, EACCES},      {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
      {ERROR_NOT_LOCKED, EACCES},          {ERROR_BAD_PATHNAME, ENOENT},
      {ERROR_MAX_THRDS_REACHED, EAGAIN},   {ERROR_LOCK_FAILED, EACCES},
      {ERROR_ALREADY_EXISTS, EEXIST},      {ERROR_FILENAME_EXCED_RANGE, ENOENT},
      {ERROR_NESTING_NOT_ALLOWED, EAGAIN}, {ERROR_NOT_ENOUGH_QUOTA, ENOMEM},
      {ERROR_HANDLE_DISK_FULL, ENOSPC},    {ERROR_NO_DATA, EPIPE},
      {ERROR_PIPE_NOT_CONNECTED, EPIPE},
  };
  for (const Mapping& mapping : kMappings) {
    if (mapping.code == code) return mapping.error;
  }
  if (code >= ERROR_WRITE_PROTECT && code <= ERROR_SHARING_BUFFER_EXCEEDED) return EACCES;
  if (code >= ERROR_INVALID_STARTING_CODESEG && code <= ERROR_INFLOOP_IN_RELOC_CHAIN)
    return ENOEXEC;
  return EINVAL;
}

// A read or write refused for want of access right on the handle is, as in
// the C runtime's own read and write, a handle not open for that transfer.
int transferErrnoOf(DWORD code) { return code == ERROR_ACCESS_DENIED ? EBADF : errnoOf(code); }

// A console takes single transfers below 64 KiB only; pieces of 32 KiB pass
// on every handle.
constexpr DWORD kMostPerCall = 32 * 1024;

DWORD pieceOf(std::size_t left) {
  return left < kMostPerCall ? static_cast<DWORD>(left) : kMostPerCall;
}

Handle taken[3] = {Handle::None, Handle::None, Handle::None};

// The handle given for a standard stream, or None when there is none or it
// is not open.
Handle takeStandardHandle(DWORD which) {
  HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return Handle::None;
  ::SetLastError(NO_ERROR);
  if (::GetFileType(handle) == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR)
    return Handle::None;
  return handleOf(handle);
}

// The null device, in place of an absent standard stream.
Handle nullDevice() {
  return handleOf(::CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr));
}

// Opens an existing name for its attributes only, links followed; a
// directory needs the backup flag to be opened at all.
HANDLE openForAttributes(const char* name) {
  return ::CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool isDirectoryHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  return ::GetFileInformationByHandle(handle, &information) != 0 &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The thread's stack kept back for the handler after a stack overflow: its
// report lines and the closing of the channels.
constexpr ULONG kHandlerStack = 64 * 1024;

// The three processor exceptions are reported, and the report ends the
// process; any other exception goes on to the system's own handling.
LONG CALLBACK onException(EXCEPTION_POINTERS* pointers) {
  switch (pointers->ExceptionRecord->ExceptionCode) {
    case EXCEPTION_ACCESS_VIOLATION:
      reportProcessorException(ProcessorException::AccessViolation);
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      reportProcessorException(ProcessorException::IllegalInstruction);
    case EXCEPTION_STACK_OVERFLOW:
      reportProcessorException(ProcessorException::StackOverflow);
    default:
      return EXCEPTION_CONTINUE_SEARCH;
  }
}

}  // namespace

StandardStreamsPresent takeStandardStreams() {
  // Taken once: the program never asks for the standard handles again, so an
  // absent one stays absent whatever it opens later.
  StandardStreamsPresent present;
  bool* flags[3] = {&present.input, &present.output, &present.error};
  const DWORD ids[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int i = 0; i < 3; ++i) {
    taken[i] = takeStandardHandle(ids[i]);
    *flags[i] = taken[i] != Handle::None;
    if (!*flags[i]) taken[i] = nullDevice();
  }
  return present;
}

Handle standardStream(StandardStream which) { return taken[static_cast<int>(which)]; }

bool isConsole(Handle handle) {
  // The C runtime's terminal test also says yes for the null device, which
  // would make the program wait for Enter with its output thrown away.
  DWORD mode = 0;
  return ::GetConsoleMode(nativeOf(handle), &mode) != 0;
}

Transfer writeSome(Handle handle, const char* data, std::size_t size) {
  DWORD written = 0;
  if (!::WriteFile(nativeOf(handle), data, pieceOf(size), &written, nullptr))
    return {0, transferErrnoOf(::GetLastError())};
  return {written, 0};
}

Transfer readSome(Handle handle, char* buffer, std::size_t size) {
  DWORD got = 0;
  if (::ReadFile(nativeOf(handle), buffer, pieceOf(size), &got, nullptr)) return {got, 0};
  const DWORD code = ::GetLastError();
  // The writer of a pipe has closed it: the end of the input, not a refusal.
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return {0, 0};
  return {0, transferErrnoOf(code)};
}

Transfer readAt(Handle handle, char* buffer, std::size_t size, std::uint64_t offset) {
  // A read at an offset moves the position of a synchronous handle: it is
  // put back, so that readSome goes on where it was.
  LARGE_INTEGER position{};
  const LARGE_INTEGER zero{};
  if (!::SetFilePointerEx(nativeOf(handle), zero, &position, FILE_CURRENT)) {
    return {0, errnoOf(::GetLastError())};
  }
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  Transfer result;
  if (::ReadFile(nativeOf(handle), buffer, pieceOf(size), &got, &at)) {
    result.count = got;
  } else if (const DWORD code = ::GetLastError(); code != ERROR_HANDLE_EOF) {
    result.error = transferErrnoOf(code);
  }
  ::SetFilePointerEx(nativeOf(handle), position, nullptr, FILE_BEGIN);
  return result;
}

// Windows copies between two handles inside the system only for whole files
// or sockets; a range of a file to any stream goes through the program.
Transfer copySome(Handle /*from*/, std::uint64_t /*offset*/, Handle /*to*/, std::size_t /*size*/) {
  return {0, ENOSYS};
}

int shownErrorNumber(int error) { return error; }

// A pipe's buffer is fixed when it is made, by the program that makes it.
void enlargePipe(Handle /*handle*/) {}

std::int64_t positionOfFile(Handle handle) {
  // Only a file on a disk can be read again; pipes and consoles are of
  // other types.
  if (::GetFileType(nativeOf(handle)) != FILE_TYPE_DISK) return -1;
  LARGE_INTEGER position{};
  const LARGE_INTEGER zero{};
  if (!::SetFilePointerEx(nativeOf(handle), zero, &position, FILE_CURRENT)) return -1;
  return static_cast<std::int64_t>(position.QuadPart);
}

Handle openConsole() {
  return handleOf(::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr));
}

FileKind queryFile(const char* name) {
  HANDLE file = openForAttributes(name);
  if (file == INVALID_HANDLE_VALUE) return FileKind::Missing;
  const bool directory = isDirectoryHandle(file);
  ::CloseHandle(file);
  return directory ? FileKind::Directory : FileKind::Other;
}

int createEmptyFile(const char* name) {
  // CREATE_NEW fails on any existing name; the reparse-point flag keeps a
  // link from being followed to create its target.
  HANDLE file =
      ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return errnoOf(::GetLastError());
  ::CloseHandle(file);
  return 0;
}

OpenedFile openForReading(const char* name) {
  OpenedFile opened;
  HANDLE file =
      ::CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    // A directory cannot be opened for reading at all: it is refused with
    // "access denied", and only a second look tells the two apart.
    if (code == ERROR_ACCESS_DENIED && queryFile(name) == FileKind::Directory) {
      opened.directory = true;
    } else {
      opened.error = errnoOf(code);
    }
    return opened;
  }
  opened.handle = handleOf(file);
  return opened;
}

OpenedFile openTemporaryFile() {
  OpenedFile opened;
  wchar_t directory[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, directory);
  if (length == 0 || length > MAX_PATH) {
    opened.error = length == 0 ? errnoOf(::GetLastError()) : ENAMETOOLONG;
    return opened;
  }
  // A fresh name, made as an empty file, then reopened with no sharing and
  // deleted by the system when the handle closes, even if the process dies.
  wchar_t name[MAX_PATH];
  if (::GetTempFileNameW(directory, L"boc", 0, name) == 0) {
    opened.error = errnoOf(::GetLastError());
    return opened;
  }
  HANDLE file = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    opened.error = errnoOf(::GetLastError());
    ::DeleteFileW(name);
    return opened;
  }
  opened.handle = handleOf(file);
  return opened;
}

void close(Handle handle) { ::CloseHandle(nativeOf(handle)); }

void catchProcessorExceptions() {
  // A vectored handler, because the unhandled-exception filter is never
  // reached after a stack overflow; the guarantee leaves it stack to run on.
  ULONG reserve = kHandlerStack;
  ::SetThreadStackGuarantee(&reserve);
  ::AddVectoredExceptionHandler(1, onException);
}

void exitNow(int status) {
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
  ::ExitProcess(static_cast<UINT>(status));
}

}  // namespace bocal::platform::native
