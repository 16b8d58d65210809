// Faults on purpose inside the processor-exception guard, so the guard's
// reports can be checked on a real process. Argument: access, illegal, stack;
// or returning: an access violation caught by a handler that returns, which
// the platform layer itself must end.
#include "channels/output_formatter.h"
#include "report/statement.h"
#include "runtime/end_sequence.h"
#include "runtime/start_up.h"

#include <cstring>

#include "tests/support/test_platform.h"

namespace {

const char* fault = "access";

volatile bool deepEnough = false;  // never set: the recursion runs out of stack

int recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (deepEnough) return frame[0];
  return recurse(depth + 1) + frame[0];
}

void faultingSequence() {
  bocal::configureRun();
  // Leave a screen line open at statement 46: an empty line puts no byte on
  // redirected output but is pending all the same, and closing the channels
  // must end it.
  bocal::enterStatement(46);
  bocal::OutputFormatter().writeLine(bocal::describeLine());
  if (std::strcmp(fault, "illegal") == 0) {
#if defined(__aarch64__)
    // There __builtin_trap is a breakpoint (SIGTRAP); the all-zero word is a
    // permanently undefined instruction.
    asm volatile(".inst 0x00000000");
#else
    __builtin_trap();
#endif
  } else if (std::strcmp(fault, "stack") == 0) {
    recurse(0);
  } else {
    // A page that may not be touched: an access violation that no sanitizer
    // mistakes for a null dereference of its own.
    *bocal::testing::forbiddenPage() = 1;
  }
}

void returningHandler(bocal::platform::ProcessorException /*exception*/) {
  using namespace bocal::platform;
  (void)writeAll(standardStream(StandardStream::Error), "handled\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) fault = argv[1];
  if (std::strcmp(fault, "returning") == 0) {
    (void)bocal::platform::takeStandardStreams();
    bocal::platform::installExceptionGuard(returningHandler);
    *bocal::testing::forbiddenPage() = 1;
    return 0;
  }
  bocal::startUp();
  bocal::runGuarded(faultingSequence);
}
