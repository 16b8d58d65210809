// The platform layer in memory (platform_memory.h): byte buffers for the
// streams and files, a console that is what the setup says, an exit that
// returns to run(), and one planned refusal, once or lasting.
#include "platform/platform_memory.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <map>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/primitives.h"

namespace bocal::platform::memory {

namespace {

// The exit of a run, thrown from exitNow up to run(). Nothing in the program
// catches it: every frame between unwinds, as the process would have ended.
struct Exit {
  int status;
};

enum class Kind { Input, Output, Error, Console, File, Temporary };

struct Open {
  Kind kind;
  std::string bytes;  // a file's or temporary file's contents
  std::uint64_t position = 0;
  std::string name{};  // a file's name in the directory
};

// Everything of the run in progress.
struct Machine {
  const Setup* setup = nullptr;
  Result* result = nullptr;
  bool running = false;          // between the start and the exit: calls are counted
  std::uint64_t keyboardAt = 0;  // bytes of the keyboard read so far
  std::size_t pieceAt = 0;       // with pieces: the piece the next read takes from
  std::size_t pieceOffset = 0;   // and where in it
  std::map<std::intptr_t, Open> handles;
  std::intptr_t nextHandle = 3;
  bool errorTried = false;    // a write on standard error was tried
  bool refusing = false;      // a lasting refusal has started
  std::string refusedStream;  // and the stream it lasts on
};

Machine machine;

constexpr std::intptr_t kInput = 0;
constexpr std::intptr_t kOutput = 1;
constexpr std::intptr_t kError = 2;

Open* find(Handle handle) {
  const auto it = machine.handles.find(static_cast<std::intptr_t>(handle));
  return it == machine.handles.end() ? nullptr : &it->second;
}

// The stream a call on `handle` is on, for a refusal that lasts on it.
std::string_view streamOf(Handle handle) {
  const Open* open = find(handle);
  if (open == nullptr) return "(no handle)";
  switch (open->kind) {
    case Kind::Input:
      return "standard input";
    case Kind::Output:
      return "standard output";
    case Kind::Error:
      return "standard error";
    case Kind::Console:
      return "console";
    case Kind::Temporary:
      return "temporary files";
    case Kind::File:
      break;
  }
  return open->name;
}

// Counts a call on `stream` and answers whether it is refused: the errno
// value, or 0 to go ahead.
int refusal(Call call, std::string_view stream) {
  if (!machine.running) return 0;
  Result& result = *machine.result;
  const Setup& setup = *machine.setup;
  ++result.calls;
  if (setup.refuseCall == 0 || result.calls < setup.refuseCall ||
      !canRefuse(call, setup.refuseError))
    return 0;
  switch (setup.refusalLasts) {
    case Lasting::Once:
      if (result.calls != setup.refuseCall) return 0;
      break;
    case Lasting::OnItsStream:
      if (!machine.refusing) {
        machine.refusedStream = stream;
      } else if (stream != machine.refusedStream) {
        return 0;
      }
      break;
    case Lasting::OnEveryStream:
      break;
  }
  machine.refusing = true;
  if (!result.refused) result.refusedCall = call;
  result.refused = true;
  ++result.refusals;
  result.refusedCalls.insert(call);
  return setup.refuseError;
}

int refusal(Call call, Handle handle) { return refusal(call, streamOf(handle)); }

StreamSetup streamSetup(Kind kind) {
  switch (kind) {
    case Kind::Input:
      return machine.setup->input;
    case Kind::Output:
      return machine.setup->output;
    case Kind::Error:
      return machine.setup->error;
    case Kind::Console:
    case Kind::File:
    case Kind::Temporary:
      break;
  }
  return StreamSetup::Buffer;
}

bool anyConsole() {
  const Setup& s = *machine.setup;
  return s.inputConsole || s.outputConsole || s.errorConsole;
}

// ---- What the buffers do -----------------------------------------------------

// Puts all of `bytes` on `open`; 0, or the refusal of a stream that refuses
// every write (a full device, a pipe nobody reads).
int put(Open& open, std::string_view bytes) {
  if (!machine.running) return 0;  // after the exit, nothing lands anywhere
  switch (open.kind) {
    case Kind::Input:
      return EBADF;
    case Kind::Output:
    case Kind::Error:
      switch (streamSetup(open.kind)) {
        case StreamSetup::Full:
          return ENOSPC;
        case StreamSetup::BrokenPipe:
          return EPIPE;
        case StreamSetup::Closed:
        case StreamSetup::NullDevice:
          return 0;
        case StreamSetup::Buffer:
        case StreamSetup::FileOnDisk:
          (open.kind == Kind::Output ? machine.result->out : machine.result->err).append(bytes);
          if (open.kind == Kind::Output && machine.errorTried)
            machine.result->outAfterError.append(bytes);
          return 0;
      }
      return 0;
    case Kind::Console:
      machine.result->console.append(bytes);
      return 0;
    case Kind::File:
      return EBADF;  // opened for reading only
    case Kind::Temporary:
      if (open.bytes.size() < open.position) open.bytes.resize(open.position);
      {
        // The position is 64 bits wide on every machine; within the bytes
        // held, as the resize above makes it, it fits the string's size
        // type, which is 32 bits wide on a 32-bit machine.
        const auto at = static_cast<std::size_t>(open.position);
        open.bytes.replace(at, std::min(bytes.size(), open.bytes.size() - at), bytes);
      }
      open.position += bytes.size();
      return 0;
  }
  return 0;
}

// What `open` holds to be read at an offset, or nullptr for a stream whose
// bytes come only once.
const std::string* seekable(const Open& open) {
  switch (open.kind) {
    case Kind::Input:
      return machine.setup->input == StreamSetup::FileOnDisk ? &machine.setup->keyboard : nullptr;
    case Kind::File:
    case Kind::Temporary:
      return &open.bytes;
    case Kind::Output:
    case Kind::Error:
    case Kind::Console:
      break;
  }
  return nullptr;
}

// The keyboard given as the reads it answers: at most one piece per read.
Transfer takePiece(const std::vector<std::string>& pieces, char* buffer, std::size_t size) {
  if (machine.pieceAt >= pieces.size()) return {};
  const std::string_view left =
      std::string_view(pieces[machine.pieceAt]).substr(machine.pieceOffset);
  const std::size_t count = std::min(size, left.size());
  std::copy_n(left.data(), count, buffer);
  machine.keyboardAt += count;
  machine.pieceOffset += count;
  if (machine.pieceOffset == pieces[machine.pieceAt].size()) {
    ++machine.pieceAt;
    machine.pieceOffset = 0;
  }
  return {count, 0};
}

Transfer takeInput(char* buffer, std::size_t size) {
  const Setup& s = *machine.setup;
  if (s.input == StreamSetup::Closed || s.input == StreamSetup::NullDevice) return {};
  if (s.keyboardPieces) return takePiece(*s.keyboardPieces, buffer, size);
  const std::string_view left = std::string_view(s.keyboard).substr(machine.keyboardAt);
  std::size_t count = std::min(size, left.size());
  // A console hands over one typed line at a time.
  if (s.inputConsole) {
    const std::size_t end = left.find('\n');
    if (end != std::string_view::npos) count = std::min(count, end + 1);
  }
  std::copy_n(left.data(), count, buffer);
  machine.keyboardAt += count;
  return {count, 0};
}

Transfer takeAt(const std::string& bytes, char* buffer, std::size_t size, std::uint64_t offset) {
  if (offset >= bytes.size()) return {};
  const std::size_t count = std::min<std::uint64_t>(size, bytes.size() - offset);
  std::copy_n(bytes.data() + offset, count, buffer);
  return {count, 0};
}

Handle openHandle(Open open) {
  const std::intptr_t number = machine.nextHandle++;
  machine.handles.emplace(number, std::move(open));
  return static_cast<Handle>(number);
}

}  // namespace

const char* callName(Call call) {
  switch (call) {
    case Call::Read:
      return "read";
    case Call::ReadAt:
      return "read at an offset";
    case Call::Write:
      return "write";
    case Call::Copy:
      return "copy";
    case Call::Query:
      return "query";
    case Call::Create:
      return "create";
    case Call::Open:
      return "open";
    case Call::Temporary:
      return "temporary file";
    case Call::Close:
      return "close";
  }
  return "?";
}

bool canRefuse(Call call, int error) {
  const bool writes = call == Call::Write || call == Call::Copy;
  const bool onHandle = writes || call == Call::Read || call == Call::ReadAt || call == Call::Close;
  if (error == EIO) return true;
  if (error == ENOSPC) return writes || call == Call::Create || call == Call::Temporary;
  if (error == EBADF) return onHandle;
  if (error == EPIPE) return writes;
  return false;
}

Result run(const Setup& setup, void (*program)(), void (*afterExit)()) {
  Result result;
  result.files = setup.files;
  result.directories = setup.directories;
  machine = Machine{};
  machine.setup = &setup;
  machine.result = &result;
  machine.running = true;
  machine.handles.emplace(kInput, Open{Kind::Input, {}});
  machine.handles.emplace(kOutput, Open{Kind::Output, {}});
  machine.handles.emplace(kError, Open{Kind::Error, {}});
  // The run sets the processor's floating-point environment for itself; the
  // caller gets its own back.
  std::fenv_t callers;
  std::fegetenv(&callers);
  try {
    program();
  } catch (const Exit& exit) {
    result.status = exit.status;
  }
  machine.running = false;
  result.openAtExit = machine.handles.size() - 3;
  if (afterExit != nullptr) afterExit();
  std::fesetenv(&callers);
  machine = Machine{};
  return result;
}

}  // namespace bocal::platform::memory

// ---- The primitives of the platform layer (primitives.h) -------------------
namespace bocal::platform::native {

using memory::Call;
using memory::Kind;
using memory::machine;
using memory::refusal;

StandardStreamsPresent takeStandardStreams() {
  const memory::Setup& s = *machine.setup;
  return {.input = s.input != memory::StreamSetup::Closed,
          .output = s.output != memory::StreamSetup::Closed,
          .error = s.error != memory::StreamSetup::Closed};
}

Handle standardStream(StandardStream which) {
  switch (which) {
    case StandardStream::Input:
      return static_cast<Handle>(memory::kInput);
    case StandardStream::Output:
      return static_cast<Handle>(memory::kOutput);
    case StandardStream::Error:
      return static_cast<Handle>(memory::kError);
  }
  return Handle::None;
}

bool isConsole(Handle handle) {
  const memory::Open* open = memory::find(handle);
  if (open == nullptr) return false;
  const memory::Setup& s = *machine.setup;
  const memory::StreamSetup setup = memory::streamSetup(open->kind);
  if (setup == memory::StreamSetup::Closed || setup == memory::StreamSetup::NullDevice)
    return false;
  switch (open->kind) {
    case Kind::Input:
      return s.inputConsole;
    case Kind::Output:
      return s.outputConsole;
    case Kind::Error:
      return s.errorConsole;
    case Kind::Console:
      return true;
    case Kind::File:
    case Kind::Temporary:
      break;
  }
  return false;
}

// The refusals the runs are given are the host's own errno values.
int shownErrorNumber(int error) { return error; }

// A buffer takes every byte at once.
Transfer writeSome(Handle handle, const char* data, std::size_t size) {
  if (static_cast<std::intptr_t>(handle) == memory::kError) machine.errorTried = true;
  if (const int error = refusal(Call::Write, handle); error != 0) return {0, error};
  memory::Open* open = memory::find(handle);
  if (open == nullptr) return {0, EBADF};
  if (const int error = memory::put(*open, std::string_view(data, size)); error != 0)
    return {0, error};
  return {size, 0};
}

Transfer readSome(Handle handle, char* buffer, std::size_t size) {
  if (const int error = refusal(Call::Read, handle); error != 0) return {0, error};
  memory::Open* open = memory::find(handle);
  if (open == nullptr) return {0, EBADF};
  switch (open->kind) {
    case Kind::Input:
      return memory::takeInput(buffer, size);
    case Kind::File:
    case Kind::Temporary: {
      const Transfer got = memory::takeAt(open->bytes, buffer, size, open->position);
      open->position += got.count;
      return got;
    }
    case Kind::Output:
    case Kind::Error:
    case Kind::Console:
      break;
  }
  return {0, EBADF};
}

Transfer readAt(Handle handle, char* buffer, std::size_t size, std::uint64_t offset) {
  if (const int error = refusal(Call::ReadAt, handle); error != 0) return {0, error};
  const memory::Open* open = memory::find(handle);
  if (open == nullptr) return {0, EBADF};
  const std::string* bytes = memory::seekable(*open);
  if (bytes == nullptr) return {0, ESPIPE};
  return memory::takeAt(*bytes, buffer, size, offset);
}

Transfer copySome(Handle from, std::uint64_t offset, Handle to, std::size_t size) {
  if (static_cast<std::intptr_t>(to) == memory::kError) machine.errorTried = true;
  if (const int error = refusal(Call::Copy, to); error != 0) return {0, error};
  const memory::Open* source = memory::find(from);
  memory::Open* target = memory::find(to);
  if (source == nullptr || target == nullptr) return {0, EBADF};
  const std::string* bytes = memory::seekable(*source);
  if (bytes == nullptr) return {0, ENOSYS};
  if (offset >= bytes->size()) return {};
  const std::string_view moved =
      std::string_view(*bytes).substr(static_cast<std::size_t>(offset), size);
  if (const int error = memory::put(*target, moved); error != 0) return {0, error};
  return {moved.size(), 0};
}

void enlargePipe(Handle /*handle*/) {}

std::int64_t positionOfFile(Handle handle) {
  const memory::Open* open = memory::find(handle);
  if (open == nullptr || memory::seekable(*open) == nullptr) return -1;
  if (open->kind == Kind::Input) return static_cast<std::int64_t>(machine.keyboardAt);
  return static_cast<std::int64_t>(open->position);
}

// The console exists when one of the standard streams is it.
Handle openConsole() {
  if (!memory::anyConsole() || refusal(Call::Open, "console") != 0) return Handle::None;
  return memory::openHandle({Kind::Console, {}});
}

FileKind queryFile(const char* name) {
  // A refused status query finds nothing there.
  if (refusal(Call::Query, name) != 0) return FileKind::Missing;
  const memory::Result& r = *machine.result;
  if (r.directories.contains(name)) return FileKind::Directory;
  if (r.files.contains(name)) return FileKind::Other;
  return FileKind::Missing;
}

int createEmptyFile(const char* name) {
  if (const int error = refusal(Call::Create, name); error != 0) return error;
  memory::Result& r = *machine.result;
  if (r.directories.contains(name) || r.files.contains(name) ||
      machine.setup->danglingLinks.contains(name))
    return EEXIST;
  if (machine.running) r.files[name];
  return 0;
}

OpenedFile openForReading(const char* name) {
  OpenedFile opened;
  if (const int error = refusal(Call::Open, name); error != 0) {
    opened.error = error;
    return opened;
  }
  const memory::Result& r = *machine.result;
  if (r.directories.contains(name)) {
    opened.directory = true;
    return opened;
  }
  const auto file = r.files.find(name);
  if (file == r.files.end()) {
    opened.error = ENOENT;
  } else if (machine.setup->unreadable.contains(name)) {
    opened.error = EACCES;
  } else {
    opened.handle = memory::openHandle({Kind::File, file->second, 0, name});
  }
  return opened;
}

OpenedFile openTemporaryFile() {
  OpenedFile opened;
  if (const int error = refusal(Call::Temporary, "temporary files"); error != 0) {
    opened.error = error;
  } else if (!machine.setup->temporaryFiles) {
    opened.error = ENOENT;
  } else {
    opened.handle = memory::openHandle({Kind::Temporary, {}});
  }
  return opened;
}

void close(Handle handle) {
  // A refused close still lets go of the handle, as the system does: the
  // refusal has nothing to show.
  (void)refusal(Call::Close, handle);
  if (static_cast<std::intptr_t>(handle) > memory::kError) {
    machine.handles.erase(static_cast<std::intptr_t>(handle));
  }
}

// No processor exception is caught in memory: a fault is the sanitizers'.
void catchProcessorExceptions() {}

void exitNow(int status) { throw memory::Exit{status}; }

}  // namespace bocal::platform::native
