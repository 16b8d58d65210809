#include "runtime/exception_guard.h"

#include "runtime/channels.h"
#include "runtime/fp_environment.h"
#include "runtime/report_error.h"
#include "runtime/report_lines.h"
#include "runtime/run_control.h"
#include "runtime/runtime_state.h"

#include <csignal>
#include <cstdint>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

namespace bocal {

namespace {

constexpr std::string_view kAccessViolation =
    "jwe0019i-u The program was terminated abnormally with Exception Code "
    "EXCEPTION_ACCESS_VIOLATION.\n";
constexpr std::string_view kIllegalInstruction =
    "jwe0019i-u The program was terminated abnormally with Exception Code "
    "EXCEPTION_ILLIGAL_INSTRUCTION.\n";
constexpr std::string_view kStackOverflow =
    "jwe0019i-u The program was terminated abnormally with Exception Code "
    "EXCEPTION_STACK_OVERFLOW.\n";

// The handler runs on its own stack, so that a stack overflow can be reported.
alignas(16) char alternateStack[1 << 16];

bool holdOnDevNull(int fd) {
  struct stat status;
  if (::fstat(fd, &status) == 0) return true;
  // Closed at start: keep the number taken, so that nothing the program opens
  // later (the table file) becomes standard output by accident.
  int held = ::open("/dev/null", O_RDWR);
  if (held >= 0 && held != fd) {
    ::dup2(held, fd);
    ::close(held);
  }
  return false;
}

// A fault close to the stack pointer is the stack running out.
bool nearStackPointer(const siginfo_t* info, const void* context) {
#if defined(__x86_64__)
  const auto* uc = static_cast<const ucontext_t*>(context);
  const auto sp = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
  const auto addr = reinterpret_cast<std::uintptr_t>(info->si_addr);
  constexpr std::uintptr_t kReach = 64 * 1024;
  return addr + kReach >= sp && addr <= sp + kReach;
#else
  (void)info;
  (void)context;
  return false;
#endif
}

// Async-signal-safe: the location line is laid out in a local buffer.
void writeLocation(std::int32_t statement) {
  char text[kLocationLineRoom];
  std::size_t n = layOutLocationLine(statement, text);
  text[n++] = '\n';
  writeMessage(std::string_view(text, n));
}

void onProcessorException(int signal, siginfo_t* info, void* context) {
  runtimeState().terminating = true;
  const bool overflow = signal != SIGILL && nearStackPointer(info, context);
  if (signal == SIGILL) {
    writeMessage(kIllegalInstruction);
  } else if (overflow) {
    writeMessage(kStackOverflow);
  } else {
    writeMessage(kAccessViolation);
  }
  if (!overflow) writeLocation(runtimeState().statement);
  writeErrorSummary();
  closeChannels();
  ::_exit(240);
}

void installGuard() {
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  ::sigaltstack(&stack, nullptr);
  struct sigaction action{};
  action.sa_sigaction = onProcessorException;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGILL}) ::sigaction(signal, &action, nullptr);
}

}  // namespace

void startUp() {
  RuntimeState& state = runtimeState();
  state.stdinPresent = holdOnDevNull(STDIN_FILENO);
  state.stdoutPresent = holdOnDevNull(STDOUT_FILENO);
  state.stderrPresent = holdOnDevNull(STDERR_FILENO);
  resetFloatingPoint();
  // A closed pipe on standard output is a refused write to report, not a
  // silent death. Console interrupts keep their default.
  std::signal(SIGPIPE, SIG_IGN);
}

void runGuarded(void (*mainSequence)()) {
  installGuard();
  mainSequence();
  endRun();
}

}  // namespace bocal
