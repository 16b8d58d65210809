// Runs the real program (or another test binary) as a process: in a fresh
// temporary directory, with real pipes, files or a pseudo-terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "tests/support/fixtures.h"

namespace bocal::testing {

// A fresh working directory, removed with its contents at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const;
  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;

 private:
  std::string path_;
};

enum class Stream {
  Pipe,     // captured through a pipe (stdin: fed from `input`)
  Closed,   // closed when the program starts
  DevFull,  // stdout, stderr: /dev/full, every write refused
  DevNull,
  BrokenPipe,  // stdout only: a pipe whose reading end is already closed
  File,        // stdin: `input` in a regular file; stdout, stderr: written to a
               // regular file, read back after the run
  AppendFile,  // stdout, stderr: a regular file open for appending, read back
};

struct RunOptions {
  std::string input;  // standard input bytes, when stdin is a pipe
  Stream stdinMode = Stream::Pipe;
  Stream stdoutMode = Stream::Pipe;
  Stream stderrMode = Stream::Pipe;
  bool unprivileged = false;  // run as user "nobody" when started as root
  std::vector<std::string> args;
  // A program of this machine (a shell), started directly rather than through
  // the launcher of the tested platform.
  bool direct = false;
  // A run still going after this long is killed; what it printed so far is
  // written on the test's standard error.
  std::chrono::milliseconds timeLimit{60000};
  // Set in the program's environment, over what the test has.
  std::vector<std::pair<std::string, std::string>> environment;
  // When not 0, the largest file the program may write (a write past it is
  // refused, as on a full disk).
  std::uint64_t fileSizeLimit = 0;
  // Started in a session of its own, so that it has no controlling terminal
  // (it cannot open one), whatever the test runs on.
  bool newSession = false;
  // When set, the program's file-creation mask (its umask) instead of the
  // test's.
  std::optional<mode_t> fileCreationMask;
  // When set (standard output and input pipes): the test closes its end of
  // standard output as soon as this text has arrived on it, and only then
  // feeds standard input (in one write when it fits in the pipe), so that the
  // program meets the closed pipe at a known point.
  std::string closeOutputOnceShown;
  // Standard error where standard output goes, as `2>&1` makes it (then
  // `stderrMode` is not used, and `err` stays empty).
  bool stderrWithOutput = false;
};

struct RunResult {
  int exitStatus = -1;  // exit status, or -1 when killed by a signal
  int signal = 0;
  bool timedOut = false;  // killed at the time limit
  std::string out;
  std::string err;
};

// Runs `program` with `dir` as working directory, up to the options' time
// limit, through the launcher of the tested platform when there is one.
RunResult runProgram(const std::string& program, const TempDir& dir,
                     const RunOptions& options = {});

// The program under test.
std::string bocalBinary();

// The program that faults on purpose inside the processor-exception guard.
std::string faultProgram();

// Why cases of `kind` cannot run on the tested platform here ("terminal",
// "other-user", "stack-overflow", "temporary-directory", "file-mode",
// "closed-stream"), or empty when they can. Such cases skip with this reason.
std::string skipReason(std::string_view kind);

// A session on a pseudo-terminal: standard input, output and error are the
// terminal, unless standard input comes from a file or standard error goes to
// one, or to a second pseudo-terminal. The terminal echoes what is typed, like
// a console, and passes output bytes unchanged. The first terminal is the
// program's controlling terminal, its console.
class PtySession {
 public:
  PtySession(const std::string& program, const TempDir& dir, const std::string& stdinFile = {},
             const std::string& stderrFile = {}, bool stderrOnSecondTerminal = false);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Reads until `needle` has appeared in the output; false on timeout or end.
  bool readUntil(std::string_view needle,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));
  // Reads until `needle` has appeared `count` times.
  bool readUntilCount(std::string_view needle, std::size_t count,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));
  // Reads until `needle` has appeared on the second terminal.
  bool readUntilOnSecond(std::string_view needle,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));
  void type(std::string_view text);
  // Whether the process is still running after `grace`.
  bool stillRunningAfter(std::chrono::milliseconds grace);
  // Waits for the exit, reading the rest of the output. Returns the status.
  int waitExit(std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));
  const std::string& output() const { return output_; }
  // What the second terminal showed (standard error on it), read so far.
  const std::string& secondOutput() const { return secondOutput_; }

 private:
  void drain(std::chrono::milliseconds timeout);
  bool readUntilIn(const std::string& shown, std::string_view needle, std::size_t count,
                   std::chrono::milliseconds timeout);
  int master_ = -1;
  int secondMaster_ = -1;
  std::string secondOutput_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = -1;
  std::string output_;
};

// Counts the non-overlapping occurrences of `needle` in `text`.
std::size_t countOf(std::string_view text, std::string_view needle);

}  // namespace bocal::testing
