// Faults on purpose inside the processor-exception guard, so the guard's
// reports can be checked on a real process. Argument: access, illegal, stack.
#include "runtime/channels.h"
#include "runtime/exception_guard.h"
#include "runtime/run_control.h"
#include "runtime/runtime_state.h"

#include <cstring>

#include <sys/mman.h>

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
  bocal::enterStatement(46);
  // Leave a screen line open: closing the channels must end it.
  bocal::screenChannel().linePending = true;
  if (std::strcmp(fault, "illegal") == 0) {
    __builtin_trap();
  } else if (std::strcmp(fault, "stack") == 0) {
    recurse(0);
  } else {
    // A page that may not be touched: an access violation that no sanitizer
    // mistakes for a null dereference of its own.
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) fault = argv[1];
  bocal::startUp();
  bocal::runGuarded(faultingSequence);
}
