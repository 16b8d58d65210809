// A refusal at every call of the platform layer: for each case and errno
// value, the program runs in memory with its first call refused, then its
// second, and so on until a run makes fewer calls than the one refused. The
// refusal is made once, or lasts from that call on (on its stream, or on
// every stream), as a full disk stays full and a pipe whose reader has gone
// stays gone. Each run must end with a report of the catalogue (message 22
// naming the refused call, or the report the refusal leads to) and the
// status of its level, or 16 when reporting itself fails; never a crash or a
// hang, the table file untouched, the screen in whole lines, the message
// channel in report lines, and once a report or the closing prompt is
// begun, nothing more on the screen but the line end of its last line.
// Where the program lets a refusal pass, the run is the same as without it:
// the test names those calls. The single refusal runs on the sweep's own
// cases; the lasting ones on those and on the dialogue's cases.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/memory_run.h"
#include "tests/support/dialogue_cases.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_invariants.h"

namespace bocal::testing {
namespace {

namespace memory = platform::memory;
using memory::Call;

struct SweepCase {
  const char* name;
  memory::Setup setup;
  // The calls whose refusal (by any errno) the program lets pass: the run is
  // then the same as without the refusal.
  std::set<Call> letPass;
  // Whether `letPass` is exactly the calls that EIO, refused once, lets pass
  // (otherwise the calls it may let pass).
  bool letPassExact = true;
};

// A line of over a megabyte (more than a pipe's line kept in memory) with a
// wrong character at its end, so that the report's line comes back from a
// temporary file or from the typed file itself.
std::string longFaultyLine() {
  std::string line = "-4 11 6.3";
  while (line.size() < (std::size_t{3} << 19)) line += "        \t";
  return line + "x\n";
}

std::vector<SweepCase> sweepCases() {
  const std::string table = sourceFile("tests/fixtures/worked_example.dat");
  const std::string answers = sourceFile("tests/fixtures/worked_example.in");
  std::vector<SweepCase> cases;
  auto piped = [&](const char* name, const std::string& tableBytes, const std::string& input,
                   std::set<Call> letPass) {
    SweepCase c{name, {}, std::move(letPass)};
    c.setup.files[kTableFileName] = tableBytes;
    c.setup.keyboard = input;
    return c;
  };
  cases.push_back(piped("worked example", table, answers, {Call::Close, Call::Query}));
  {
    SweepCase c =
        piped("worked example on the console", table, answers + "\n", {Call::Close, Call::Query});
    c.setup.inputConsole = c.setup.errorConsole = c.setup.outputConsole = true;
    cases.push_back(c);
  }
  // The table's short line is copied from the file into the report by the
  // system: a refused copy is met by reading and writing the bytes instead.
  cases.push_back(piped("bad repeat count in the table", "48.5 0*44.25\n", answers,
                        {Call::Close, Call::Query, Call::Copy}));
  cases.push_back(piped("invalid character typed", table, "-4 11 6.3 -6.9 -1.4 8.6\n12.5mm\n",
                        {Call::Close, Call::Query}));
  cases.push_back(piped("end of the typed input", table, "-4 11 6.3 -6.9 -1.4 8.6\n4.25\n",
                        {Call::Close, Call::Query}));
  {
    // A refused status query finds nothing: the table is then made (the
    // missing one) or opened (the directory, found so by the open itself).
    SweepCase c{"missing table", {}, {Call::Close, Call::Query}};
    cases.push_back(c);
  }
  {
    SweepCase c{"directory for a table", {}, {Call::Query}};
    c.setup.directories.insert(kTableFileName);
    cases.push_back(c);
  }
  // A refused copy inside the system is met by reading and writing the
  // bytes instead.
  cases.push_back(piped("long faulty line through a pipe", table, longFaultyLine(),
                        {Call::Close, Call::Query, Call::Copy}));
  {
    SweepCase c = piped("long faulty line from a file", table, longFaultyLine(),
                        {Call::Close, Call::Query, Call::Copy});
    c.setup.input = memory::StreamSetup::FileOnDisk;
    cases.push_back(c);
  }
  return cases;
}

// The dialogue's cases, piped. Their refusals may pass where the sweep's own
// cases show they can: a close, a status query (the open finds the truth),
// a read again of a held line, a copy (read and written instead).
std::vector<SweepCase> dialogueSweepCases() {
  std::vector<SweepCase> cases;
  for (const ProgramCase& c : dialogueCases()) {
    SweepCase sweep{c.name, {}, {Call::Close, Call::Query, Call::ReadAt, Call::Copy}, false};
    sweep.setup.files[kTableFileName] = c.table;
    sweep.setup.keyboard = c.input;
    cases.push_back(sweep);
  }
  return cases;
}

bool sameRun(const memory::Result& a, const memory::Result& b) {
  return a.status == b.status && a.out == b.out && a.err == b.err && a.console == b.console;
}

bool anyWriteRefused(const memory::Result& r) {
  return r.refusedCalls.contains(Call::Write) || r.refusedCalls.contains(Call::Copy);
}

// The errno value a message 22 shows, or -1 when there is none with one.
int shownErrno(const std::string& err) {
  const std::string head = "An I/O error was detected (system call=";
  const std::size_t at = err.find(head);
  if (at == std::string::npos) return -1;
  const std::size_t number = err.find("errno=", at);
  return number == std::string::npos ? -1 : std::atoi(err.c_str() + number + 6);
}

struct SweepKind {
  int error;
  memory::Lasting lasting;
};

class RefusalSweep : public ::testing::TestWithParam<SweepKind> {};

TEST_P(RefusalSweep, EveryCallOfEveryCase) {
  const int error = GetParam().error;
  const memory::Lasting lasting = GetParam().lasting;
  std::vector<SweepCase> cases = sweepCases();
  if (lasting != memory::Lasting::Once) {
    for (SweepCase& c : dialogueSweepCases()) cases.push_back(std::move(c));
  }
  std::uint64_t runs = 0;
  std::uint64_t allLastingRuns = 0;
  std::size_t failingRuns = 0;
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.name);
    const memory::Result baseline = runInMemory(c.setup);
    std::uint64_t swept = 0;
    std::size_t failures = 0;
    // The runs in which a call after the first refused one was refused too.
    std::uint64_t lastingRuns = 0;
    std::set<Call> letPass;
    for (std::uint64_t n = 1;; ++n) {
      ASSERT_LT(n, 100000u) << "the runs never end";
      memory::Setup setup = c.setup;
      setup.refuseCall = n;
      setup.refuseError = error;
      setup.refusalLasts = lasting;
      const memory::Result r = runInMemory(setup);
      if (r.calls < n) break;
      swept = n;
      if (r.refusals > 1) ++lastingRuns;
      const int partsBefore =
          ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
      SCOPED_TRACE("call " + std::to_string(n) + " refused: " +
                   (r.refused ? memory::callName(r.refusedCall) : "(none that can fail so)") +
                   ", " + std::to_string(r.refusals) + " refused in all");
      const bool cut = anyWriteRefused(r);
      EXPECT_TRUE(r.status == 0 || r.status == 4 || r.status == 8 || r.status == 12 ||
                  r.status == 16)
          << r.status;
      EXPECT_EQ(screenProblem(r.out, setup.outputConsole), "");
      EXPECT_EQ(messageProblem(r.err, cut), "") << r.err.substr(0, 400);
      // Once the message channel is written (a report, the closing prompt),
      // the screen takes at most the line end of the line it was on.
      EXPECT_TRUE(r.outAfterError.empty() || r.outAfterError == "\r\n")
          << r.outAfterError.substr(0, 200);
      // The table file: the same bytes, or (missing at the start) left empty
      // unless its making was refused.
      EXPECT_EQ(r.directories, c.setup.directories);
      for (const auto& [name, bytes] : c.setup.files) EXPECT_EQ(r.files.at(name), bytes);
      for (const auto& [name, bytes] : r.files) {
        if (!c.setup.files.contains(name)) {
          EXPECT_EQ(name, kTableFileName);
          EXPECT_EQ(bytes, "");
        }
      }
      if (!r.refused) {
        EXPECT_TRUE(sameRun(r, baseline)) << "a refusal not made changed the run";
      } else if (sameRun(r, baseline)) {
        letPass.insert(r.refusedCalls.begin(), r.refusedCalls.end());
      } else {
        // A report of the catalogue, with the status of its level (or 16);
        // or, where the refusal struck the report itself, the report lost.
        const int level = levelOfFirstReport(r.err);
        if (level != 0) {
          EXPECT_TRUE(r.status == level || r.status == 16) << r.status << " after " << r.err;
        } else {
          EXPECT_TRUE(r.refusedCalls.contains(Call::Write) || r.status == 16)
              << "no report for a refused " << memory::callName(r.refusedCall) << ": " << r.err;
        }
        // Message 22 shows the refusal's errno value, or the refusal of the
        // file status query makes the table look missing to its creation.
        const int shown = shownErrno(r.err);
        if (shown != -1 && shown != shownErrno(baseline.err)) {
          EXPECT_TRUE(shown == error || (r.refusedCalls.contains(Call::Query) && shown == EEXIST))
              << r.err;
        }
      }
      if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() >
          partsBefore)
        ++failures;
    }
    runs += swept;
    failingRuns += failures;
    std::printf(
        "%-44s errno %-2d: N swept 1..%llu (%llu with later calls refused too), %zu "
        "failing, passed by: ",
        c.name, error, static_cast<unsigned long long>(swept),
        static_cast<unsigned long long>(lastingRuns), failures);
    for (Call call : letPass) std::printf("%s; ", memory::callName(call));
    std::printf("\n");
    EXPECT_GT(swept, 0u);
    // A lasting refusal goes on striking after its first call: a sweep whose
    // refusals struck once each would test single refusals over again. On
    // every stream each case meets it (the report after a refused call is
    // refused too); on its stream a case may make no second call on that
    // stream, as the worked example writes its screen once, so the sweep's
    // cases together must.
    if (lasting == memory::Lasting::Once) {
      EXPECT_EQ(lastingRuns, 0u);
    } else if (lasting == memory::Lasting::OnEveryStream) {
      EXPECT_GT(lastingRuns, 0u) << "no run had a call refused after the first";
    }
    allLastingRuns += lastingRuns;
    // Each refusal the program lets pass is one the case names; EIO, which
    // every call can meet, meets each of them.
    for (Call call : letPass) EXPECT_TRUE(c.letPass.contains(call)) << memory::callName(call);
    if (error == EIO && lasting == memory::Lasting::Once && c.letPassExact) {
      EXPECT_EQ(letPass, c.letPass);
    }
  }
  std::printf(
      "%zu cases, %llu runs (each a refused call; %llu with later calls refused too), %zu "
      "failing\n",
      cases.size(), static_cast<unsigned long long>(runs),
      static_cast<unsigned long long>(allLastingRuns), failingRuns);
  if (lasting != memory::Lasting::Once) {
    EXPECT_GT(allLastingRuns, 0u);
  }
}

std::string errnoName(int error) {
  switch (error) {
    case EIO:
      return "EIO";
    case ENOSPC:
      return "ENOSPC";
    case EBADF:
      return "EBADF";
    default:
      return "EPIPE";
  }
}

std::string lastingName(memory::Lasting lasting) {
  switch (lasting) {
    case memory::Lasting::Once:
      return "Once";
    case memory::Lasting::OnItsStream:
      return "OnItsStream";
    case memory::Lasting::OnEveryStream:
      break;
  }
  return "OnEveryStream";
}

std::vector<SweepKind> sweepKinds() {
  std::vector<SweepKind> kinds;
  for (memory::Lasting lasting :
       {memory::Lasting::Once, memory::Lasting::OnItsStream, memory::Lasting::OnEveryStream}) {
    for (int error : {EIO, ENOSPC, EBADF, EPIPE}) kinds.push_back({error, lasting});
  }
  return kinds;
}

INSTANTIATE_TEST_SUITE_P(Refusal, RefusalSweep, ::testing::ValuesIn(sweepKinds()),
                         [](const ::testing::TestParamInfo<SweepKind>& info) {
                           return lastingName(info.param.lasting) + "_" +
                                  errnoName(info.param.error);
                         });

}  // namespace
}  // namespace bocal::testing
