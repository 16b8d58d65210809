// The whole program, start-up to exit, on the memory platform: arbitrary
// table bytes and keyboard bytes, with the table missing or a directory,
// any of the standard streams a console, and perhaps one call of the
// platform layer refused, once or from then on (as a full disk stays full
// and a closed pipe stays closed). Every run must end with a status of the
// catalogue's levels (or 0), leave the table file as it was, write the
// screen in whole CR LF lines but for the last, and write on the message
// channel nothing but the lines of run-time reports.
//
// Input layout: byte 0 holds the flags (bits 0-1: the table is a file (0,
// 1), missing (2) or a directory (3); bits 2-4: standard input, output and
// error are consoles; bits 5-6: the errno value of a refusal, EIO, ENOSPC,
// EBADF or EPIPE; bit 7: standard input is a file rather than a pipe); byte 1
// is the counted call to refuse (0: none); bits 0-1 of byte 2 say how long
// the refusal lasts (1: every later call on its stream that the errno value
// can strike, 2: every such call on every stream, 0 or 3: that call only);
// the rest is the table's bytes, a zero byte, then the keyboard's bytes (all
// of it the table when there is no zero byte).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/memory_run.h"
#include "tests/support/run_invariants.h"

namespace {

namespace memory = bocal::platform::memory;

constexpr const char* kTableFileName = "quenvartis.dat";
constexpr int kErrors[] = {EIO, ENOSPC, EBADF, EPIPE};
constexpr memory::Lasting kLasting[] = {memory::Lasting::Once, memory::Lasting::OnItsStream,
                                        memory::Lasting::OnEveryStream, memory::Lasting::Once};

[[noreturn]] void fail(const char* what, const std::string& detail) {
  (void)std::fprintf(stderr, "%s: %s\n", what, detail.substr(0, 2000).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::size_t zero = rest.find('\0');
  const std::string table(rest.substr(0, zero));
  const std::string keyboard(zero == std::string_view::npos ? std::string_view{}
                                                            : rest.substr(zero + 1));

  memory::Setup setup;
  switch (flags & 3) {
    case 2:
      break;
    case 3:
      setup.directories.insert(kTableFileName);
      break;
    default:
      setup.files[kTableFileName] = table;
      break;
  }
  setup.inputConsole = (flags & 4) != 0;
  setup.outputConsole = (flags & 8) != 0;
  setup.errorConsole = (flags & 16) != 0;
  setup.refuseError = kErrors[(flags >> 5) & 3];
  if ((flags & 128) != 0) setup.input = memory::StreamSetup::FileOnDisk;
  setup.refuseCall = data[1];
  setup.refusalLasts = kLasting[data[2] & 3];
  setup.keyboard = keyboard;

  const memory::Result r = bocal::runInMemory(setup);

  if (r.status != 0 && r.status != 4 && r.status != 8 && r.status != 12 && r.status != 16)
    fail("exit status", std::to_string(r.status));
  if (r.directories != setup.directories) fail("directories changed", kTableFileName);
  const auto after = r.files.find(kTableFileName);
  if ((flags & 3) < 2) {
    if (after == r.files.end() || after->second != table) fail("table changed", table);
  } else if (after != r.files.end() && !after->second.empty()) {
    fail("a table was written", after->second);
  }
  if (setup.refusalLasts == memory::Lasting::Once && r.refusals > 1)
    fail("a refusal made once struck again", std::to_string(r.refusals));
  if (const std::string problem = bocal::testing::screenProblem(r.out, setup.outputConsole);
      !problem.empty())
    fail("screen", problem + "\n" + r.out);
  // A refused write (the first refusal or a later one) may cut a line short.
  const bool cut =
      r.refusedCalls.contains(memory::Call::Write) || r.refusedCalls.contains(memory::Call::Copy);
  if (const std::string problem = bocal::testing::messageProblem(r.err, cut); !problem.empty())
    fail("message channel", problem + "\n" + r.err);
  return 0;
}
