// The memory platform's planned refusals themselves: a fixed list of calls on
// several streams, run with each kind of refusal and each errno value the
// sweep uses, must have exactly the calls refused that the kind says (the
// refused call, later calls on its stream, calls on other streams, the last
// call), each with the planned errno value, and every other call answered as
// without a refusal.
#include "platform/platform_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace bocal {
namespace {

namespace memory = platform::memory;
using memory::Call;
using memory::Lasting;

// The calls the script makes, in order (each is one counted call).
struct Step {
  Call call;
  const char* stream;
};
constexpr std::array<Step, 12> kScript = {{
    {Call::Open, "t.dat"},             // 1
    {Call::Write, "standard output"},  // 2
    {Call::Read, "t.dat"},             // 3
    {Call::Write, "standard error"},   // 4
    {Call::Read, "standard input"},    // 5
    {Call::Write, "standard output"},  // 6
    {Call::Query, "t.dat"},            // 7
    {Call::Create, "new.dat"},         // 8
    {Call::Read, "t.dat"},             // 9
    {Call::Write, "standard error"},   // 10
    {Call::Temporary, "temporary"},    // 11
    {Call::Write, "standard output"},  // 12: the last call
}};

// What each step of the script's last run got: its errno value (a query
// found nothing: ENOENT), or 0.
std::array<int, kScript.size()> answers;

int errorOf(const platform::Transfer& transfer, std::size_t expected) {
  if (transfer.error != 0) return transfer.error;
  return transfer.count == expected ? 0 : -1;
}

void script() {
  using platform::StandardStream;
  answers.fill(-2);
  const platform::Handle output = platform::standardStream(StandardStream::Output);
  const platform::Handle error = platform::standardStream(StandardStream::Error);
  const platform::Handle input = platform::standardStream(StandardStream::Input);
  char byte = 0;
  const platform::OpenedFile file = platform::openForReading("t.dat");
  answers[0] = file.error;
  answers[1] = platform::writeAll(output, "a");
  answers[2] = errorOf(platform::readSome(file.handle, &byte, 1), 1);
  answers[3] = platform::writeAll(error, "b");
  answers[4] = errorOf(platform::readSome(input, &byte, 1), 1);
  answers[5] = platform::writeAll(output, "c");
  answers[6] = platform::queryFile("t.dat") == platform::FileKind::Other ? 0 : ENOENT;
  answers[7] = platform::createEmptyFile("new.dat");
  answers[8] = errorOf(platform::readSome(file.handle, &byte, 1), 1);
  answers[9] = platform::writeAll(error, "d");
  answers[10] = platform::openTemporaryFile().error;
  answers[11] = platform::writeAll(output, "e");
  platform::exitNow(3);
}

memory::Setup scriptSetup() {
  memory::Setup setup;
  setup.files["t.dat"] = "xyz";
  setup.keyboard.push_back('k');
  return setup;
}

const char* lastingName(Lasting lasting) {
  switch (lasting) {
    case Lasting::Once:
      return "once";
    case Lasting::OnItsStream:
      return "lasting on its stream";
    case Lasting::OnEveryStream:
      break;
  }
  return "lasting on every stream";
}

struct RefusalCase {
  Lasting lasting;
  int error;
  std::uint64_t refuseCall;
  // One character per step of the script: R refused, . answered.
  const char* refused;
};

// Which calls each errno value can strike here: EIO every one; ENOSPC the
// writes, the creation and the temporary file; EBADF the writes and the
// reads; EPIPE the writes.
constexpr RefusalCase kCases[] = {
    // Once: the planned call alone, and none when it cannot be refused so.
    {Lasting::Once, EIO, 2, ".R.........."},
    {Lasting::Once, EIO, 3, "..R........."},
    {Lasting::Once, EIO, 12, "...........R"},
    {Lasting::Once, ENOSPC, 8, ".......R...."},
    {Lasting::Once, ENOSPC, 3, "............"},
    {Lasting::Once, EBADF, 5, "....R......."},
    {Lasting::Once, EPIPE, 4, "...R........"},
    {Lasting::Once, EPIPE, 5, "............"},
    // On its stream: from the first call from N on that can be refused,
    // every later one on the same stream (a file's query and reads alike),
    // none on the others.
    {Lasting::OnItsStream, EIO, 2, ".R...R.....R"},
    {Lasting::OnItsStream, EIO, 3, "..R...R.R..."},
    {Lasting::OnItsStream, EIO, 11, "..........R."},
    {Lasting::OnItsStream, ENOSPC, 3, "...R.....R.."},
    {Lasting::OnItsStream, ENOSPC, 7, ".......R...."},
    {Lasting::OnItsStream, EBADF, 3, "..R.....R..."},
    {Lasting::OnItsStream, EBADF, 5, "....R......."},
    {Lasting::OnItsStream, EPIPE, 1, ".R...R.....R"},
    {Lasting::OnItsStream, EPIPE, 7, ".........R.."},
    // On every stream: every later call that can be refused so.
    {Lasting::OnEveryStream, EIO, 3, "..RRRRRRRRRR"},
    {Lasting::OnEveryStream, EIO, 12, "...........R"},
    {Lasting::OnEveryStream, ENOSPC, 3, "...R.R.R.RRR"},
    {Lasting::OnEveryStream, EBADF, 7, "........RR.R"},
    {Lasting::OnEveryStream, EPIPE, 1, ".R.R.R...R.R"},
    {Lasting::OnEveryStream, EPIPE, 11, "...........R"},
};

TEST(MemoryPlatform, PlannedRefusalsStrikeTheCallsTheirKindSays) {
  // Without a refusal every step goes ahead.
  {
    const memory::Result plain = memory::run(scriptSetup(), script);
    EXPECT_EQ(plain.status, 3);
    EXPECT_EQ(plain.calls, kScript.size());
    EXPECT_FALSE(plain.refused);
    EXPECT_EQ(plain.out, "ace");
    EXPECT_EQ(plain.err, "bd");
    for (std::size_t i = 0; i < kScript.size(); ++i) EXPECT_EQ(answers[i], 0) << "step " << i + 1;
  }
  for (const RefusalCase& c : kCases) {
    SCOPED_TRACE(std::string(lastingName(c.lasting)) + ", errno " + std::to_string(c.error) +
                 " from call " + std::to_string(c.refuseCall));
    memory::Setup setup = scriptSetup();
    setup.refuseCall = c.refuseCall;
    setup.refuseError = c.error;
    setup.refusalLasts = c.lasting;
    const memory::Result r = memory::run(setup, script);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.calls, kScript.size());
    const std::string expected = c.refused;
    ASSERT_EQ(expected.size(), kScript.size());
    std::string got;
    std::uint64_t refusals = 0;
    std::set<Call> kinds;
    std::size_t first = kScript.size();
    for (std::size_t i = 0; i < kScript.size(); ++i) {
      got += answers[i] == 0 ? '.' : 'R';
      if (expected[i] != 'R') continue;
      ++refusals;
      kinds.insert(kScript[i].call);
      first = std::min(first, i);
      // A refused query finds nothing; every other refusal is the planned value.
      EXPECT_EQ(answers[i], kScript[i].call == Call::Query ? ENOENT : c.error)
          << "step " << i + 1 << ", a " << memory::callName(kScript[i].call) << " on "
          << kScript[i].stream;
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(r.refused, refusals != 0);
    EXPECT_EQ(r.refusals, refusals);
    EXPECT_EQ(r.refusedCalls, kinds);
    if (refusals != 0) {
      EXPECT_EQ(r.refusedCall, kScript[first].call);
    }
    // The refused writes left nothing; the others their bytes.
    std::string out;
    std::string err;
    const std::string_view bytes = "abcde";
    for (std::size_t i = 0, k = 0; i < kScript.size(); ++i) {
      if (kScript[i].call != Call::Write) continue;
      std::string& stream = std::string_view(kScript[i].stream) == "standard output" ? out : err;
      if (expected[i] != 'R') stream.push_back(bytes[k]);
      ++k;
    }
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, err);
  }
}

}  // namespace
}  // namespace bocal
