// The platform layer in memory, for tests, benchmarks and fuzzing (never in
// the program itself): the standard streams, the files and the temporary
// files are byte buffers of this process, the console test answers as the
// run's setup says, and the immediate exit returns to the caller of run()
// with its status instead of ending the process. So the whole program runs
// from start-up to its exit many times in one process.
//
// A setup may also have the platform refuse one call of the layer, the N-th
// counted one, with a given errno value, to see what the program makes of a
// refusal at every point where the system can give one; or every call from
// that one on, as a disk that is full stays full and a pipe whose reader has
// gone stays gone.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bocal::platform::memory {

// What stands behind one standard stream.
enum class StreamSetup {
  Buffer,      // a pipe or a file: input read from the setup, output kept
  Closed,      // absent when the run starts
  Full,        // output: every write refused with ENOSPC (a full device)
  BrokenPipe,  // output: every write refused with EPIPE (nobody reads)
  NullDevice,  // input empty, output vanishes; no console
  FileOnDisk,  // input: a file (its position known, readable again at an offset)
};

// The calls that are counted, and that a refusal can strike.
// (The console the program writes on when the message channel refuses is
// opened, written and closed like a file.)
enum class Call { Read, ReadAt, Write, Copy, Query, Create, Open, Temporary, Close };

// The name a report gives a call ("read", "write", ...), for test messages.
const char* callName(Call call);

// Whether a system can refuse `call` with `error`: EIO anywhere, ENOSPC where
// something is written or made, EBADF where a handle is used, EPIPE on a
// write. A refusal planned where it cannot happen is not made.
bool canRefuse(Call call, int error);

// How long a planned refusal lasts. A lasting one starts with the first call
// from the N-th on that can be refused with its errno value, and refuses
// every such call after it: on the same stream (a standard stream, the
// console, the temporary files, or one file of the directory by name, its
// query, creation, opening and handle alike; a copy is on the stream it
// writes) or on every stream.
enum class Lasting { Once, OnItsStream, OnEveryStream };

struct Setup {
  // The files of the working directory by name, the names that are
  // directories, and names that are dangling links (queried as missing,
  // refused with EEXIST on a create), and files that may not be opened
  // (EACCES).
  std::map<std::string, std::string> files;
  std::set<std::string> directories;
  std::set<std::string> danglingLinks;
  std::set<std::string> unreadable;

  std::string keyboard;  // the bytes of standard input
  // Standard input as the reads a console keyboard answers, instead of
  // `keyboard`, when given: a read takes at most one piece (the rest of it
  // when the read asks for less); an empty piece makes one read return no
  // byte, as the end of input typed on an empty line does; a piece without a
  // line feed is what the end of input typed in mid-line hands over. After
  // the last piece every read returns no byte.
  std::optional<std::vector<std::string>> keyboardPieces;
  StreamSetup input = StreamSetup::Buffer;
  StreamSetup output = StreamSetup::Buffer;
  StreamSetup error = StreamSetup::Buffer;
  // Which standard streams are the console. A console input gives one line
  // per read; the console exists (for texts written straight on it) when any
  // stream is one.
  bool inputConsole = false;
  bool outputConsole = false;
  bool errorConsole = false;
  // Whether a temporary file can be made (no temporary directory otherwise).
  bool temporaryFiles = true;

  // The counted call to refuse (1 is the first; 0: none), the errno value,
  // and how long the refusal lasts.
  std::uint64_t refuseCall = 0;
  int refuseError = 0;
  Lasting refusalLasts = Lasting::Once;
};

struct Result {
  int status = -1;
  std::string out;                           // standard output
  std::string err;                           // standard error
  std::string console;                       // written straight on the console
  std::map<std::string, std::string> files;  // the working directory afterwards
  std::set<std::string> directories;
  std::uint64_t calls = 0;        // counted calls up to the exit
  bool refused = false;           // the planned refusal was made
  Call refusedCall = Call::Read;  // the first call refused
  std::uint64_t refusals = 0;     // how many calls were refused
  std::set<Call> refusedCalls;    // and which kinds of call
  // What standard output took after the first write the program tried on
  // standard error (in a report or the closing prompt).
  std::string outAfterError;
  // Handles the program still held at its exit besides the standard streams
  // (the system would close them with the process).
  std::size_t openAtExit = 0;
};

// Runs `program` (the program's whole run, ending with exitNow) on a fresh
// memory platform made from `setup`, then `afterExit` (to let go of what the
// run left in static storage while this platform still answers; calls then
// are not counted). Not reentrant: one run at a time.
Result run(const Setup& setup, void (*program)(), void (*afterExit)() = nullptr);

}  // namespace bocal::platform::memory
