// What one system gives the platform layer: the primitives below, and
// nothing else. A system is one file (platform_posix.cc, platform_win32.cc,
// platform_wasi.cc) that defines every function of this header, chosen in
// CMakeLists.txt.
//
// The rules common to every system are not repeated there: common.cc
// writes them once over these primitives. It refuses Handle::None before any
// primitive sees it (as platform.h says beside Handle), so a
// primitive is only ever given a handle it opened or took; it loops over
// partial writes and copies, and takes a write that moves nothing as EIO; it
// opens, writes and closes the console for writeToConsole; it keeps the
// installed exception handler and ends the process with
// kProcessorExceptionStatus should that handler return.
//
// Refusals are the C runtime's errno values, as in platform.h. A primitive
// retries an interrupted call itself (EINTR never reaches common.cc).
//
// WASI (platform_wasi.cc) is a system of its own too: a WebAssembly command
// whose host calls its export after a trap (the processor exception).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace bocal::platform::native {

// The standard streams, as platform.h's takeStandardStreams and
// standardStream: an absent stream is held on the null device.
StandardStreamsPresent takeStandardStreams();
Handle standardStream(StandardStream which);

bool isConsole(Handle handle);

// One write of at least one byte of [data, data + size) (size > 0): how many
// it took, fewer than `size` when the system takes part of it, or the
// refusal.
Transfer writeSome(Handle handle, const char* data, std::size_t size);

// As platform.h's readSome and readAt (offset at most INT64_MAX).
Transfer readSome(Handle handle, char* buffer, std::size_t size);
Transfer readAt(Handle handle, char* buffer, std::size_t size, std::uint64_t offset);

// One copy inside the system of up to `size` bytes (size > 0) at `offset` of
// `from` to the running position of `to` (offset + size at most INT64_MAX):
// how many it moved, 0 at the end of `from`, or the refusal. ENOSYS where
// the system has no such copy between these two streams; nothing is moved
// then.
Transfer copySome(Handle from, std::uint64_t offset, Handle to, std::size_t size);

// As platform.h's shownErrorNumber: `error` itself, except where the C
// library numbers its errors otherwise than Linux and Windows.
int shownErrorNumber(int error);

void enlargePipe(Handle handle);
std::int64_t positionOfFile(Handle handle);

// The console the program runs in, opened for writing, or None when there is
// none. common.cc closes it again with close.
Handle openConsole();

FileKind queryFile(const char* name);
int createEmptyFile(const char* name);
OpenedFile openForReading(const char* name);
OpenedFile openTemporaryFile();
void close(Handle handle);

// From now on, the three processor exceptions of the thread call
// reportProcessorException on a stack that still has room after a stack
// overflow; every other exception keeps the system's handling.
void catchProcessorExceptions();

[[noreturn]] void exitNow(int status);

// Defined in common.cc, called by the system's exception hook: runs the
// installed handler and ends the process if it returns.
[[noreturn]] void reportProcessorException(ProcessorException exception);

}  // namespace bocal::platform::native
