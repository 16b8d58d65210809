// Starts a program with some of its standard streams missing, as a parent
// process on Windows can, and exits with that program's exit status.
//
//   missing_stream_starter DIGITS PROGRAM [ARGUMENTS...]
//
// DIGITS names the missing streams (0 input, 1 output, 2 error); the child
// gets this program's own handles for the others. Closing a descriptor before
// starting a Windows program under Wine is no substitute: Wine's loader then
// puts one of its own files in that place.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include <windows.h>

namespace {

// One argument as the C runtime of the child splits it again.
void appendQuoted(std::string& line, const char* argument) {
  if (!line.empty()) line += ' ';
  if (*argument != '\0' && std::strpbrk(argument, " \t\"") == nullptr) {
    line += argument;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (const char* c = argument; *c != '\0'; ++c) {
    if (*c == '\\') {
      ++backslashes;
      continue;
    }
    if (*c == '"')
      line.append(2 * backslashes + 1, '\\');
    else
      line.append(backslashes, '\\');
    backslashes = 0;
    line += *c;
  }
  line.append(2 * backslashes, '\\');
  line += '"';
}

HANDLE inheritable(DWORD which) {
  HANDLE own = ::GetStdHandle(which);
  if (own == nullptr || own == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return copy;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: missing_stream_starter DIGITS PROGRAM [ARGUMENTS...]\n");
    return 125;
  }
  const char* missing = argv[1];
  std::string commandLine;
  for (int i = 2; i < argc; ++i) appendQuoted(commandLine, argv[i]);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = std::strchr(missing, '0') ? nullptr : inheritable(STD_INPUT_HANDLE);
  startup.hStdOutput = std::strchr(missing, '1') ? nullptr : inheritable(STD_OUTPUT_HANDLE);
  startup.hStdError = std::strchr(missing, '2') ? nullptr : inheritable(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
    std::fprintf(stderr, "missing_stream_starter: cannot start %s (error %lu)\n", argv[2],
                 ::GetLastError());
    return 126;
  }
  // The inheritable copies were made for the child alone.
  for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (handle != nullptr) ::CloseHandle(handle);
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
