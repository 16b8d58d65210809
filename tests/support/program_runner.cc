/*
 * Runs a program in a temporary directory and collects what it prints and how it ends.
 * runProgram() forks a child, binds its standard streams as the options ask, then feeds and
 * collects through pipes or files under one time limit. PtySession instead holds a conversation on
 * a pseudo-terminal: the caller types, waits for texts and finally asks for the exit status, while
 * drain() gathers the output behind these calls. Both children start through execIn(), which puts
 * the tested platform's launcher in front where there is one. In a session the child is reaped
 * once, and exited_ and status_ keep that result for later calls.
 */
#include "tests/support/program_runner.h"

#include "tests/support/tested_platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace bocal::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "bocal-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so the pattern afterwards holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // Readable by an unprivileged user, for the runs made as "nobody".
  ::chmod(path_.c_str(), 0755);
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const { return path_ + "/" + std::string(name); }

void TempDir::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file(name));
}

// A file that cannot be opened reads as empty text; exists() tells the two apart.
std::string TempDir::read(std::string_view name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool TempDir::exists(std::string_view name) const {
  // lstat looks at the entry itself, so a dangling link counts as existing.
  struct stat status;
  return ::lstat(file(name).c_str(), &status) == 0;
}

std::string bocalBinary() { return tested::kProgram; }

std::string faultProgram() { return tested::kFaultProgram; }

// An entry has the form kind=reason, split at its first equals sign: "a=b=c" gives the reason
// "b=c" for the kind "a". Empty text means that no entry matches.
std::string skipReason(std::string_view kind) {
  for (const std::string& entry : tested::kSkips) {
    const std::size_t equals = entry.find('=');
    if (equals != std::string::npos && std::string_view(entry).substr(0, equals) == kind) {
      return entry.substr(equals + 1);
    }
  }
  return {};
}

// Counts occurrences that do not overlap, since the search resumes behind each match: "aa" occurs
// twice in "aaaa".
std::size_t countOf(std::string_view text, std::string_view needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

namespace {

// Starts `program` in `dir`: through the launcher of the tested platform
// when there is one (unless `direct`), and through the missing-stream starter
// (with the numbers of the missing standard streams) when `missing` is not
// empty.
[[noreturn]] void execIn(const std::string& program, const std::string& dir,
                         const std::vector<std::string>& args, bool direct = false,
                         const std::string& missing = {}) {
  // Failures in the child end in _exit, which skips the exit handlers and stream buffers inherited
  // from the test process. The directory changes before execvp, so a relative program path
  // containing a slash is resolved in the new directory.
  if (::chdir(dir.c_str()) != 0) ::_exit(125);
  std::vector<std::string> words;
  if (!direct) words = tested::kLauncher;
  // The finished command reads launcher, starter, digits, program, arguments, with the parts that
  // do not apply left out.
  if (!missing.empty()) {
    words.insert(words.end(), tested::kMissingStreamStarter.begin(),
                 tested::kMissingStreamStarter.end());
    words.push_back(missing);
  }
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // argv points into the strings of words, so words must not change from here on.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

// Does nothing unless the tests run as root. Groups and group id go first, because after setuid
// the process no longer has the right to change them.
void dropPrivileges() {
  if (::geteuid() != 0) return;
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) ::_exit(126);
  if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
      ::setuid(nobody->pw_uid) != 0) {
    ::_exit(126);
  }
}

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

RunResult runProgram(const std::string& program, const TempDir& dir, const RunOptions& options) {
  std::string runnable = program;
  if (options.unprivileged) {
    // The build tree may sit where an unprivileged user cannot reach it: run a
    // copy kept in the (world-readable) working directory.
    runnable = dir.file(".program-under-test");
    fs::copy_file(program, runnable, fs::copy_options::overwrite_existing);
    ::chmod(runnable.c_str(), 0755);
  }
  int in[2], out[2], err[2];
  // Close-on-exec keeps the program from inheriting the spare pipe ends: if it held the writing
  // end of its own input, it would never see the end of that input. The copies made by dup2 do not
  // carry the flag and stay open.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // Unnamed files outside the working directory, so that the directory holds
  // only what the program leaves there.
  const auto unnamedFile = [](int flags) {
    // The file loses its name at once but lives as long as a descriptor is open, so nothing is
    // left to clean up.
    std::string name = (fs::temp_directory_path() / "bocal-stream-XXXXXX").string();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC | flags);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::unlink(name.c_str());
    return fd;
  };
  // Standard output and error written to a file: [1] and [2].
  int outputFile[3] = {-1, -1, -1};
  for (const auto& [mode, target] :
       {std::pair{options.stdoutMode, 1}, std::pair{options.stderrMode, 2}}) {
    if (mode == Stream::File || mode == Stream::AppendFile)
      outputFile[target] = unnamedFile(mode == Stream::AppendFile ? O_APPEND : 0);
  }
  int inputFile = -1;
  // The input is written in full before the fork and the offset set back to the start, because the
  // child inherits that offset with the descriptor.
  if (options.stdinMode == Stream::File) {
    inputFile = unnamedFile(0);
    for (std::size_t at = 0; at < options.input.size();) {
      const ssize_t w = ::write(inputFile, options.input.data() + at, options.input.size() - at);
      if (w <= 0) throw std::runtime_error("cannot write the input file");
      at += static_cast<std::size_t>(w);
    }
    ::lseek(inputFile, 0, SEEK_SET);
  }
  // The program may end before it has read all its input (a refused write
  // ends the run first): feeding the rest then fails with EPIPE, which the
  // loop below takes as the end of the feeding, instead of ending the test
  // with the signal. The program itself gets the default back.
  (void)::signal(SIGPIPE, SIG_IGN);
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    (void)::signal(SIGPIPE, SIG_DFL);
    // A platform whose loader would fill a closed descriptor with one of its
    // own is given the null device there, and its starter leaves the stream
    // out instead.
    const bool starter = !options.direct && !tested::kMissingStreamStarter.empty();
    std::string missing;
    // Puts one standard stream of the child in place; it runs after the fork, so the test's own
    // streams stay as they are.
    auto bind = [&](Stream mode, int pipeEnd, int target) {
      switch (mode) {
        case Stream::Pipe:
          ::dup2(pipeEnd, target);
          break;
        case Stream::File:
        case Stream::AppendFile:
          ::dup2(target == 0 ? inputFile : outputFile[target], target);
          break;
        case Stream::Closed:
          if (!starter) {
            ::close(target);
            break;
          }
          // Collects the digits for the starter: output and error both closed give "12". The
          // descriptor itself then gets the null device.
          missing += static_cast<char>('0' + target);
          [[fallthrough]];
        case Stream::DevFull:
        case Stream::DevNull: {
          int fd = ::open(mode == Stream::DevFull ? "/dev/full" : "/dev/null", O_RDWR);
          ::dup2(fd, target);
          ::close(fd);
          break;
        }
        case Stream::BrokenPipe: {
          int broken[2];
          // With the reading end closed before the program starts, its first write already finds a
          // broken pipe.
          if (::pipe(broken) != 0) ::_exit(124);
          ::close(broken[0]);
          ::dup2(broken[1], target);
          ::close(broken[1]);
          break;
        }
      }
    };
    bind(options.stdinMode, in[0], 0);
    bind(options.stdoutMode, out[1], 1);
    // Copying descriptor 1 after it was bound makes both streams share one destination and one
    // file offset, so their writes keep their order.
    if (options.stderrWithOutput) {
      ::dup2(1, 2);
    } else {
      bind(options.stderrMode, err[1], 2);
    }
    for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
    // Ignored signals stay ignored across exec, so the program itself sees the failed write.
    if (options.fileSizeLimit != 0) {
      // A write past the limit is then refused with an error, not a signal.
      (void)::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = static_cast<rlim_t>(options.fileSizeLimit);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(123);
    }
    if (options.fileCreationMask) ::umask(*options.fileCreationMask);
    // A new session has no controlling terminal, so the program cannot reach the one the tests run
    // on.
    if (options.newSession && ::setsid() < 0) ::_exit(122);
    // Comes last, after the steps that may need the old rights. The change of directory in
    // execIn() then happens as "nobody", which is why TempDir opens its directory to other users.
    if (options.unprivileged) dropPrivileges();
    execIn(runnable, dir.path(), options.args, options.direct, missing);
  }
  // The parent gives up its copies of the child's ends. While it held a writing end of the output
  // pipes, reading them would never report the end.
  if (inputFile >= 0) ::close(inputFile);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);

  RunResult result;
  // Feed standard input and collect both outputs together, so that neither
  // side can block the other.
  std::size_t fed = 0;
  int inFd = in[1];
  // Closing the pipe at once lets a program with empty input meet the end of the input instead of
  // waiting.
  if (options.stdinMode != Stream::Pipe || options.input.empty()) {
    ::close(inFd);
    inFd = -1;
  } else {
    // poll reports room for some bytes, not for the whole input; a blocking write could stall here
    // while the program waits for its own output to be read.
    setNonBlocking(inFd);
  }
  int outFd = out[0], errFd = err[0];
  // A stream written to a file, or with the other, has nothing to collect
  // through its pipe.
  for (int* fd : {&outFd, &errFd}) {
    if (outputFile[fd == &outFd ? 1 : 2] >= 0 || (fd == &errFd && options.stderrWithOutput)) {
      ::close(*fd);
      *fd = -1;
    }
  }
  // Standard input waits while standard output is to be closed at a text.
  bool inputHeld = !options.closeOutputOnceShown.empty();
  const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
  // Never negative, because poll takes a negative timeout as waiting without limit.
  const auto millisecondsLeft = [&deadline] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
  };
  while (outFd >= 0 || errFd >= 0 || inFd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (inFd >= 0 && !inputHeld) fds[n++] = {inFd, POLLOUT, 0};
    if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
    const int ready = ::poll(fds, static_cast<nfds_t>(n), millisecondsLeft());
    if (ready < 0 && errno == EINTR) continue;
    // Zero means that the time limit has passed; the program is dealt with below.
    if (ready <= 0) break;
    for (int i = 0; i < n; ++i) {
      // Other events than the requested ones count too: a hang-up leads to a read that returns
      // zero and closes the descriptor.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inFd) {
        ssize_t w = ::write(inFd, options.input.data() + fed, options.input.size() - fed);
        if (w > 0) fed += static_cast<std::size_t>(w);
        // A full pipe is tried again later; other errors count the input as fed, so that the pipe
        // is closed below.
        if (w < 0 && errno != EAGAIN) fed = options.input.size();
        if (fed == options.input.size()) {
          ::close(inFd);
          inFd = -1;
        }
        continue;
      }
      char buffer[65536];
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      std::string& sink = fds[i].fd == outFd ? result.out : result.err;
      if (got > 0) {
        sink.append(buffer, static_cast<std::size_t>(got));
        // The search covers all output so far, so a text split over two reads is still found. The
        // output is closed before the input is released, so what the program writes after reading
        // its answer meets a closed pipe.
        if (inputHeld && fds[i].fd == outFd &&
            result.out.find(options.closeOutputOnceShown) != std::string::npos) {
          ::close(outFd);
          outFd = -1;
          inputHeld = false;
        }
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        (fds[i].fd == outFd ? outFd : errFd) = -1;
      }
    }
  }
  // Descriptors are still open here only if the loop stopped early.
  for (int fd : {inFd, outFd, errFd}) {
    if (fd >= 0) ::close(fd);
  }
  // The outputs may be closed while the program still runs: it gets what is
  // left of the time limit to exit, and is killed after that.
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (millisecondsLeft() == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      result.timedOut = true;
      (void)std::fprintf(stderr,
                         "%s passed its time limit of %lld ms and was killed.\n"
                         "Standard output so far (%zu bytes):\n%s\n"
                         "Standard error so far (%zu bytes):\n%s\n",
                         runnable.c_str(), static_cast<long long>(options.timeLimit.count()),
                         result.out.size(), result.out.c_str(), result.err.size(),
                         result.err.c_str());
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Either the exit status or the signal is set; the other keeps its initial value.
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  // Outputs sent to files are collected after the program has ended. pread starts at offset 0
  // regardless of the shared offset, which the program's writes have moved.
  for (int target : {1, 2}) {
    if (outputFile[target] < 0) continue;
    std::string& text = target == 1 ? result.out : result.err;
    char buffer[65536];
    for (off_t at = 0;;) {
      const ssize_t got = ::pread(outputFile[target], buffer, sizeof buffer, at);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
      at += got;
    }
    ::close(outputFile[target]);
  }
  return result;
}

PtySession::PtySession(const std::string& program, const TempDir& dir, const std::string& stdinFile,
                       const std::string& stderrFile, bool stderrOnSecondTerminal) {
  termios settings{};
  // A console-like terminal: line editing and echo on, output bytes passed
  // through unchanged so the program's own CR LF can be checked.
  settings.c_iflag = ICRNL;
  settings.c_oflag = 0;
  settings.c_cflag = CS8 | CREAD;
  settings.c_lflag = ICANON | ECHO | ECHOE | ECHOK | ISIG;
  // These bytes act as keys when typed: 4 is Ctrl-D and ends the input, 3 is Ctrl-C and
  // interrupts, 127 erases a character and 21 a line.
  settings.c_cc[VEOF] = 4;
  settings.c_cc[VINTR] = 3;
  settings.c_cc[VERASE] = 127;
  settings.c_cc[VKILL] = 21;
  settings.c_cc[VMIN] = 1;
  cfsetispeed(&settings, B38400);
  cfsetospeed(&settings, B38400);
  winsize size{24, 80, 0, 0};
  int secondSlave = -1;
  if (stderrOnSecondTerminal &&
      ::openpty(&secondMaster_, &secondSlave, nullptr, &settings, &size) != 0)
    throw std::runtime_error("openpty failed");
  // The child gets the new terminal as its three standard streams and as its controlling terminal;
  // the redirections below replace single streams.
  pid_ = ::forkpty(&master_, nullptr, &settings, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    if (secondSlave >= 0) {
      // Not the controlling terminal: forkpty made the first one that.
      ::dup2(secondSlave, 2);
      ::close(secondSlave);
      ::close(secondMaster_);
    }
    // Files are opened before execIn() changes the directory, so relative names refer to the
    // test's own directory. A file for standard error also overrides the second terminal.
    if (!stdinFile.empty()) {
      int fd = ::open(stdinFile.c_str(), O_RDONLY);
      ::dup2(fd, 0);
      ::close(fd);
    }
    if (!stderrFile.empty()) {
      int fd = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 2);
      ::close(fd);
    }
    execIn(program, dir.path(), {});
  }
  // Only the child should hold the second terminal open, so that its end can be noticed here.
  if (secondSlave >= 0) ::close(secondSlave);
}

PtySession::~PtySession() {
  // Once the child has been reaped its process id may belong to another process, so it must not be
  // signalled.
  if (!exited_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (secondMaster_ >= 0) ::close(secondMaster_);
}

// Waits for output at most once and takes at most one buffer from each terminal; callers loop
// until they have what they need.
void PtySession::drain(std::chrono::milliseconds timeout) {
  pollfd fds[2] = {{master_, POLLIN, 0}, {secondMaster_, POLLIN, 0}};
  const nfds_t count = secondMaster_ >= 0 ? 2 : 1;
  if (::poll(fds, count, static_cast<int>(timeout.count())) <= 0) return;
  bool read = false;
  for (nfds_t i = 0; i < count; ++i) {
    if (fds[i].revents == 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
    if (got > 0) {
      (i == 0 ? output_ : secondOutput_).append(buffer, static_cast<std::size_t>(got));
      read = true;
    }
  }
  // After the program has gone, poll returns at once although there is nothing to read; the pause
  // keeps the callers' loops from spinning.
  if (!read) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool PtySession::readUntil(std::string_view needle, std::chrono::milliseconds timeout) {
  return readUntilCount(needle, 1, timeout);
}

bool PtySession::readUntilCount(std::string_view needle, std::size_t count,
                                std::chrono::milliseconds timeout) {
  return readUntilIn(output_, needle, count, timeout);
}

bool PtySession::readUntilOnSecond(std::string_view needle, std::chrono::milliseconds timeout) {
  return readUntilIn(secondOutput_, needle, 1, timeout);
}

// Counts over everything shown since the session began, so waiting for a prompt's second
// appearance takes a count of 2. The text is passed by reference because drain() appends to that
// same member during the loop.
bool PtySession::readUntilIn(const std::string& shown, std::string_view needle, std::size_t count,
                             std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (countOf(shown, needle) < count) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    drain(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
    if (!exited_) {
      int status = 0;
      // Reaping happens here, so the status must be kept: a later waitpid for this child would
      // fail.
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        status_ = status;
      }
    }
    if (exited_) {
      // Collect what is left, then give up if the needle never came.
      for (int i = 0; i < 20; ++i) drain(std::chrono::milliseconds(10));
      return countOf(shown, needle) >= count;
    }
  }
  return true;
}

// The terminal echoes what is typed, so the text also appears in the collected output.
void PtySession::type(std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t w = ::write(master_, text.data() + done, text.size() - done);
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
}

// Output is drained during the grace period, so that the program is not held up by a full
// terminal. An exit seen by an earlier call also gives false.
bool PtySession::stillRunningAfter(std::chrono::milliseconds grace) {
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (std::chrono::steady_clock::now() < deadline) {
    drain(std::chrono::milliseconds(10));
    int status = 0;
    if (!exited_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      status_ = status;
    }
    if (exited_) return false;
  }
  return true;
}

// Returns -1 both when the time runs out and when a signal ended the program. The last drains pick
// up output that was written just before the exit.
int PtySession::waitExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!exited_ && std::chrono::steady_clock::now() < deadline) {
    drain(std::chrono::milliseconds(20));
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      status_ = status;
    }
  }
  for (int i = 0; i < 20; ++i) drain(std::chrono::milliseconds(10));
  if (!exited_) return -1;
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

}  // namespace bocal::testing
