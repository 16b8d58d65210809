// The platform layer: the few operating-system services the program stands
// on (standard streams, the console test, files, the processor-exception
// guard, the immediate exit). Nothing above this header knows which system it
// runs on.
//
// common.cc implements this header once for every system: the rules they
// share (the refusal of Handle::None, the write loop, the console fallback,
// the end of a process whose exception handler returns). Beneath it each
// system is one file of primitives, platform_posix.cc, platform_win32.cc or
// platform_wasi.cc, chosen by the build; primitives.h lists what such a file
// must define.
//
// Refusals are given as the C runtime's error numbers (errno values), so that
// message 22 names them the same way everywhere; the Windows side maps its
// system error codes onto them. WASI's C library numbers the same errors
// otherwise: shownErrorNumber gives the number message 22 shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bocal::platform {

// An open byte stream: a descriptor on POSIX systems, a handle on Windows.
// None is no stream: every function below refuses it alike on every system
// (a transfer with EBADF, isConsole false, positionOfFile -1; enlargePipe
// and close do nothing).
enum class Handle : std::intptr_t { None = -1 };

enum class StandardStream { Input, Output, Error };

// What a read or a write moved, and the errno value of a refusal (0 when the
// system accepted). A read that moves nothing without a refusal is the end
// of the input.
struct Transfer {
  std::size_t count = 0;
  int error = 0;
};

// The number message 22 shows for a refusal: its errno value as Linux and
// Windows number it (the same value, except under WASI).
int shownErrorNumber(int error);

// Start-up: records which standard streams the process was given. An absent
// one is held on the null device, so that nothing the program opens later
// (the table file) takes its place: it reads as an empty input, and the
// program refuses its writes itself. On POSIX systems a write to a closed
// pipe also becomes a refused write instead of the end of the process.
// Called once, first.
struct StandardStreamsPresent {
  bool input = false;
  bool output = false;
  bool error = false;
};
StandardStreamsPresent takeStandardStreams();

// The stream recorded at start-up (the null device for an absent one).
Handle standardStream(StandardStream which);

// Whether `handle` is an interactive console (terminal). On Windows only a
// console answers yes; the null device does not.
bool isConsole(Handle handle);

// Writes all of `bytes`, raw: no byte is added, removed or translated.
// Returns 0, or the errno value of the refusal.
int writeAll(Handle handle, std::string_view bytes);

// The same write, telling also how many bytes the system took before a
// refusal (all of them without one).
Transfer writeAllCounted(Handle handle, std::string_view bytes);

// Reads up to `size` raw bytes (at least one unless at the end of the input
// or refused).
Transfer readSome(Handle handle, char* buffer, std::size_t size);

// Reads up to `size` bytes at `offset` from the start of a file, without
// moving the position that readSome continues from.
Transfer readAt(Handle handle, char* buffer, std::size_t size, std::uint64_t offset);

// Copies `size` bytes at `offset` of the file `from` to `to`, at its current
// position, inside the system: the bytes are not brought into the program.
// Returns what was moved: fewer than `size` at the end of `from`, or with
// `error` set when the system refuses. Where it has no such copy between
// these two streams (Windows, a console, a file opened for appending),
// nothing is moved: the caller then reads and writes the bytes itself, which
// also meets any real refusal again.
Transfer copyFromFile(Handle from, std::uint64_t offset, Handle to, std::size_t size);

// Asks for a larger buffer on a pipe that `handle` reads, where the system
// allows it, so that a long line comes in fewer, larger reads. Nothing
// happens to any other stream, nor when the system refuses.
void enlargePipe(Handle handle);

// The position that readSome continues from, when `handle` is a file on a
// disk that readAt can read again at any offset; -1 for a pipe, a console or
// a device, whose bytes come only once.
std::int64_t positionOfFile(Handle handle);

// Writes `bytes` straight on the console the program runs in, for texts that
// must be shown when the message channel cannot take them. False when there
// is no console or it refuses.
bool writeToConsole(std::string_view bytes);

// A status query on a file name (links followed): Missing whenever the query
// finds nothing there.
enum class FileKind { Missing, Directory, Other };
FileKind queryFile(const char* name);

// Creates `name` empty, with read and write permission, and closes it again.
// Exclusive and without following a link: a name that exists in any form,
// a dangling link included, is refused (EEXIST) and nothing is created.
// Returns 0 or the errno value.
int createEmptyFile(const char* name);

// A file opened for reading only. `directory` is set (and the handle None)
// when the name turns out to be a directory.
struct OpenedFile {
  Handle handle = Handle::None;
  int error = 0;
  bool directory = false;
};
OpenedFile openForReading(const char* name);

// A new file for reading and writing that no other program can open by name
// and that is deleted when it is closed (or the process ends).
OpenedFile openTemporaryFile();

void close(Handle handle);

// The processor exceptions the program reports.
enum class ProcessorException { AccessViolation, IllegalInstruction, StackOverflow };

// The exit status of a run ended by a processor exception.
inline constexpr int kProcessorExceptionStatus = 240;

// Runs on the faulting thread, with stack to spare even after a stack
// overflow. It must not return: it ends with exitNow. Should it return all
// the same, the process ends at once with kProcessorExceptionStatus on every
// system, since its report has been written and nothing may follow it.
using ExceptionHandler = void (*)(ProcessorException exception);

// Sends the three processor exceptions to `handler` from now on; any other
// exception keeps the platform's handling, and so do console interrupts.
void installExceptionGuard(ExceptionHandler handler);

// Ends the process at once with `status`: no flushing, no exit handlers.
[[noreturn]] void exitNow(int status);

}  // namespace bocal::platform
