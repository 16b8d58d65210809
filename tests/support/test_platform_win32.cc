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

std::string withoutPipes() { return {}; }

std::string withoutNullDevice() { return {}; }

volatile int* forbiddenPage() {
  void* page = ::VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
  if (page == nullptr) std::abort();
  return static_cast<volatile int*>(page);
}

TemporaryDirectoryOverride::TemporaryDirectoryOverride(const std::string& path) {
  // The temporary directory is the first of TMP, TEMP (and the profile) that
  // is set.
  for (const char* name : {"TMP", "TEMP"}) {
    char value[32768];
    const DWORD length = ::GetEnvironmentVariableA(name, value, sizeof value);
    saved_.emplace_back(name, length != 0 && length < sizeof value
                                  ? std::optional<std::string>(value)
                                  : std::nullopt);
    ::SetEnvironmentVariableA(name, path.c_str());
  }
}

TemporaryDirectoryOverride::~TemporaryDirectoryOverride() {
  for (const auto& [name, value] : saved_)
    ::SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
}

// Windows has no limit on the size of the files a process writes.
bool limitFileSize(std::uint64_t) { return false; }

}  // namespace bocal::testing
