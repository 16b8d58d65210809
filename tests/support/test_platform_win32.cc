#include "tests/support/test_platform.h"

#include <cstdint>
#include <cstdlib>

#include <windows.h>

namespace bocal::testing {

namespace {

platform::Handle handleOf(HANDLE handle) {
  return static_cast<platform::Handle>(reinterpret_cast<std::intptr_t>(handle));
}

}  // namespace

Pipe makePipe() {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, nullptr, 0)) std::abort();
  return {handleOf(readEnd), handleOf(writeEnd)};
}

const char* nullDeviceName() { return "NUL"; }

volatile int* forbiddenPage() {
  void* page = ::VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
  if (page == nullptr) std::abort();
  return static_cast<volatile int*>(page);
}

}  // namespace bocal::testing
