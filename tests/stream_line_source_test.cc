// Lines read from a descriptor: a temporary file and a pipe, with pieces far
// smaller than the tokens, the opening of the channel at its first read, a
// refused read, and the line of a report got back from the file or from what
// was kept of a pipe's line (also when it cannot all be kept).
#include "channels/stream_line_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "report/io_error_insert.h"
#include "report/statement.h"
#include "tests/input_test_support.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_platform.h"
#include "textio/free_form_reader.h"

namespace bocal {
namespace {

using testing::bitsOf;
using testing::kSentinelBits;
using testing::RaisedReport;
using testing::ThrowingSink;

constexpr std::int32_t kChannel = 7;

// A file in the temporary directory that is removed again.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& bytes) {
    // A random name: test programs of other build trees may run at the same time.
    static std::random_device random;
    path_ =
        (std::filesystem::temp_directory_path() /
         ("bocal_stream_line_source_" + std::to_string(random()) + "_" + std::to_string(random())))
            .string();
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
  }
  ~TemporaryFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct Read {
  std::int32_t statement;
  std::vector<std::uint32_t> bits;  // the targets afterwards; empty with a report
  std::int32_t message = 0;         // the report this read raises, if any
};

struct FileCase {
  std::string what;
  std::string bytes;
  std::size_t piece;
  std::vector<Read> reads;
};

// The file is opened by the source itself, at the first read, with the
// statement number of that read.
TEST(StreamLineSource, ReadsAFileInSmallPieces) {
  constexpr std::uint32_t k1 = 0x3F800000, k2 = 0x40000000, k3 = 0x40400000, k4 = 0x40800000,
                          k5 = 0x40A00000, k6 = 0x40C00000, kPi = 0x40490FD0, k25 = 0x41C80000;
  const std::vector<FileCase> cases = {
      {"tokens across one-byte pieces",
       "3.14159 2.5e1\r\n1,2,3 4 5 6\n",
       1,
       {{28, {kPi, k25}}, {29, {k1, k2, k3, k4, k5, k6}}, {30, {}, 21}}},
      {"tokens across three-byte pieces",
       "\r\n  \n3.14159\t25. 7\n1 2*3 4\n",
       3,
       {{28, {kPi, k25}}, {29, {k1, k3, k3, k4}}}},
      {"a long blank stretch in small pieces",
       std::string(5000, ' ') + "\n" + std::string(5000, '\n') + "1 2\n",
       7,
       {{28, {k1, k2}}, {29, {kSentinelBits}, 21}}},
      {"a last line without a line feed",
       "6*1\n2",
       5,
       {{28, {k1, k1, k1}}, {29, {k2}}, {30, {}, 21}}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TemporaryFile file(c.bytes);
    std::int32_t openedAt = -1;
    platform::Handle opened = platform::Handle::None;
    ThrowingSink sink;
    StreamLineSource source(
        [&] {
          openedAt = currentStatement();
          opened = platform::openForReading(file.path().c_str()).handle;
          return opened;
        },
        kChannel, sink, c.piece);
    FreeFormReader reader(source, kChannel, sink);
    EXPECT_EQ(openedAt, -1) << "opened before the first read";
    for (const Read& read : c.reads) {
      SCOPED_TRACE("statement " + std::to_string(read.statement));
      std::vector<float> targets(read.bits.empty() ? 1 : read.bits.size(),
                                 std::bit_cast<float>(kSentinelBits));
      std::int32_t message = 0;
      try {
        // As the main sequence does: the step is entered first.
        enterStatement(read.statement);
        reader.readReals(targets);
      } catch (const RaisedReport& report) {
        message = report.message;
        EXPECT_EQ(report.channel, kChannel);
      }
      EXPECT_EQ(message, read.message);
      if (read.message != 0) break;
      std::vector<std::uint32_t> bits;
      bits.reserve(targets.size());
      for (float t : targets) bits.push_back(bitsOf(t));
      EXPECT_EQ(bits, read.bits);
    }
    EXPECT_EQ(openedAt, c.reads.front().statement) << "opened at the first read, and only then";
    platform::close(opened);
  }
}

// Bytes that trickle through a pipe arrive in reads of any size; a value is
// still read whole.
TEST(StreamLineSource, ReadsWhatAPipeDeliversBitByBit) {
  const testing::Pipe pipe = testing::makePipe();
  const std::string bytes = "1.25e+1   -3.5\r\n\n0.0625 6*\n";
  std::thread writer([&] {
    for (char c : bytes) {
      if (platform::writeAll(pipe.writeEnd, std::string_view(&c, 1)) != 0) std::abort();
      std::this_thread::yield();
    }
    platform::close(pipe.writeEnd);
  });
  ThrowingSink sink;
  StreamLineSource source([&] { return pipe.readEnd; }, 5, sink);
  FreeFormReader reader(source, 5, sink);
  float targets[4];
  for (float& t : targets) t = std::bit_cast<float>(kSentinelBits);
  reader.readReals(targets);
  std::vector<std::uint32_t> bits;
  for (float t : targets) bits.push_back(bitsOf(t));
  EXPECT_EQ(bits, (std::vector<std::uint32_t>{0x41480000, 0xC0600000, 0x3D800000, kSentinelBits}));
  writer.join();
  platform::close(pipe.readEnd);
}

// A read that the system refuses is message 22 for the channel, naming the
// call and the error.
TEST(StreamLineSource, ReportsARefusedRead) {
  const testing::Pipe pipe = testing::makePipe();
  ThrowingSink sink;
  // The writing end of a pipe cannot be read.
  StreamLineSource source([&] { return pipe.writeEnd; }, kChannel, sink);
  FreeFormReader reader(source, kChannel, sink);
  float target = std::bit_cast<float>(kSentinelBits);
  try {
    reader.readReals(std::span(&target, 1));
    ADD_FAILURE() << "the read succeeded";
  } catch (const RaisedReport& report) {
    EXPECT_EQ(report.message, 22);
    EXPECT_EQ(report.channel, kChannel);
    EXPECT_EQ(report.insert, systemCallInsert("read", EBADF));
    EXPECT_FALSE(report.hasLine);
  }
  EXPECT_EQ(bitsOf(target), kSentinelBits);
  platform::close(pipe.readEnd);
  platform::close(pipe.writeEnd);
}

// --- The line of a report, however long ----------------------------------------

enum class Channel { File, FileAfterOffset, Pipe };

// A line of blanks and tabs in a pattern that shows any piece out of place,
// with carriage returns among them (not characters of the line), after
// "1 2 " and before an "x" that the read of six values refuses.
std::string patternedLine(std::size_t length, bool withReturns) {
  std::string line = "1 2 ";
  for (int k = 1; line.size() < length; k = k % 89 + 1) {
    line += std::string(static_cast<std::size_t>(k), ' ');
    line += withReturns && k % 7 == 0 ? "\r\t" : "\t";
  }
  return line + "x";
}

std::string withoutReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// `bytes` over the given kind of channel, open for reading: a file (also
// one whose first line another program has already read), or a pipe that a
// thread fills.
class OpenChannel {
 public:
  OpenChannel(Channel channel, const std::string& bytes) {
    const std::string skipped = "skip\n";
    if (channel == Channel::Pipe) {
      pipe_ = testing::makePipe();
      stream_ = pipe_.readEnd;
      writer_ = std::thread([this, bytes] {
        if (platform::writeAll(pipe_.writeEnd, bytes) != 0) std::abort();
        platform::close(pipe_.writeEnd);
      });
      return;
    }
    file_.emplace(channel == Channel::File ? bytes : skipped + bytes);
    stream_ = platform::openForReading(file_->path().c_str()).handle;
    // Standard input may come with part of its file already read by another
    // program: the channel starts where the file's position stands.
    if (channel == Channel::FileAfterOffset) {
      char first[16];
      if (platform::readSome(stream_, first, skipped.size()).count != skipped.size()) std::abort();
    }
  }
  ~OpenChannel() {
    // A reader that stopped early leaves the pipe's rest unread: closing the
    // reading end lets the writer finish.
    platform::close(stream_);
    if (writer_.joinable()) writer_.join();
  }
  OpenChannel(const OpenChannel&) = delete;
  OpenChannel& operator=(const OpenChannel&) = delete;

  platform::Handle stream() const { return stream_; }

 private:
  std::optional<TemporaryFile> file_;
  testing::Pipe pipe_;
  std::thread writer_;
  platform::Handle stream_ = platform::Handle::None;
};

// Reads six values from `bytes` over the given kind of channel until the
// report comes.
RaisedReport reportFrom(Channel channel, const std::string& bytes, std::size_t piece,
                        std::size_t kept) {
  const OpenChannel open(channel, bytes);
  const platform::Handle stream = open.stream();
  ThrowingSink sink;
  StreamLineSource source([stream] { return stream; }, 5, sink, piece, kept);
  FreeFormReader reader(source, 5, sink);
  float targets[6] = {};
  try {
    reader.readReals(targets);
    ADD_FAILURE() << "no report";
  } catch (const RaisedReport& r) {
    return r;
  }
  return {};
}

// From a file the line is read again from its offset; from a pipe it was
// kept as it passed, in memory and then in a temporary file that leaves
// nothing behind in the temporary directory.
TEST(StreamLineSource, GetsALongLineBackForAReport) {
  struct LongLineCase {
    std::string what;
    Channel channel;
    std::size_t piece;
    std::size_t kept;  // bytes of a pipe's line kept in memory
    std::size_t length;
  };
  const std::vector<LongLineCase> cases = {
      {"a file", Channel::File, 4096, 16, 300000},
      {"a file already read in part", Channel::FileAfterOffset, 4096, 16, 300000},
      {"a pipe, the line kept in memory", Channel::Pipe, 4096, std::size_t{1} << 20, 300000},
      {"a pipe, the line kept in a file after 16 bytes", Channel::Pipe, 4096, 16, 300000},
      {"a pipe, kept in a file in small pieces", Channel::Pipe, 7, 100, 20000},
      {"a pipe, a line of over a megabyte", Channel::Pipe, LineSource::kDefaultPieceSize, 4096,
       (std::size_t{1} << 20) + 5000},
  };
  for (const LongLineCase& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::ScratchDirectory temporary;
    const testing::TemporaryDirectoryOverride temporaryDirectory(temporary.path());
    const std::string raw = patternedLine(c.length, true);
    const std::string line = withoutReturns(raw);
    const RaisedReport r = reportFrom(c.channel, raw + "\r\n7\n", c.piece, c.kept);
    EXPECT_EQ(r.message, 173);
    EXPECT_EQ(r.insert, "x");
    EXPECT_EQ(r.position, static_cast<std::int64_t>(line.size() - 1));
    EXPECT_EQ(r.copyEnd, LineCopy::Whole);
    EXPECT_TRUE(r.copied == line) << "copied " << r.copied.size() << " of " << line.size()
                                  << " characters";
    EXPECT_TRUE(r.line == line);
    EXPECT_TRUE(temporary.empty()) << "a file was left in the temporary directory";
  }
}

// When the rest of a pipe's line cannot be kept (no temporary directory, or
// a file that cannot grow), reading goes on; the report gets the part of the
// line that is known, and says the copy is not whole.
TEST(StreamLineSource, ShowsWhatIsKnownWhenTheLineCannotBeKept) {
  constexpr std::size_t kKept = 16;
  constexpr std::uint64_t kFileLimit = 4096;
  const std::string line = patternedLine(300000, false);
  struct FailingCase {
    std::string what;
    bool noDirectory;
    bool limitFileSize;
  };
  for (const FailingCase& c : {FailingCase{"no temporary directory", true, false},
                               FailingCase{"a temporary file that cannot grow", false, true}}) {
    SCOPED_TRACE(c.what);
    const testing::ScratchDirectory temporary;
    const testing::TemporaryDirectoryOverride temporaryDirectory(
        c.noDirectory ? temporary.path() + "/missing" : temporary.path());
    if (c.limitFileSize && !testing::limitFileSize(kFileLimit)) {
      // Nothing to test where the platform cannot limit a file's size.
      continue;
    }
    const RaisedReport r = reportFrom(Channel::Pipe, line + "\n", 4096, kKept);
    if (c.limitFileSize) testing::limitFileSize(0);

    EXPECT_EQ(r.message, 173);
    EXPECT_EQ(r.position, static_cast<std::int64_t>(line.size() - 1));
    EXPECT_EQ(r.copyEnd, LineCopy::Part);
    const std::size_t most = c.noDirectory ? kKept : kKept + kFileLimit;
    EXPECT_GE(r.copied.size(), kKept);
    EXPECT_LE(r.copied.size(), most);
    EXPECT_TRUE(line.compare(0, r.copied.size(), r.copied) == 0)
        << "what is shown is not the line's start";
    EXPECT_TRUE(r.line == r.copied);
  }
}

// A line without carriage returns, long or short, is offered to the report
// where it is kept: from a file at its own offsets, from a pipe where it was
// put in its file (the part kept in memory is given as pieces). A line with carriage
// returns is given as pieces.
TEST(StreamLineSource, OffersALongLineWhereItIsKept) {
  enum class InFile { All, Some, None };
  struct OfferCase {
    std::string what;
    Channel channel;
    std::size_t kept;  // bytes of a pipe's line kept in memory
    std::size_t length;
    bool withReturns;
    InFile inFile;
  };
  constexpr std::size_t kLong = (std::size_t{1} << 20) + 300000;
  const std::vector<OfferCase> cases = {
      {"a file", Channel::File, 16, kLong, false, InFile::All},
      {"a file already read in part", Channel::FileAfterOffset, 16, kLong, false, InFile::All},
      {"a pipe, kept in a file after 16 bytes", Channel::Pipe, 16, kLong, false, InFile::Some},
      {"a pipe, kept in memory", Channel::Pipe, kLong + 10, kLong, false, InFile::None},
      {"a file, with carriage returns", Channel::File, 16, kLong, true, InFile::None},
      {"a file, a short line", Channel::File, 16, 300, false, InFile::All},
  };
  for (const OfferCase& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::ScratchDirectory temporary;
    const testing::TemporaryDirectoryOverride temporaryDirectory(temporary.path());
    const std::string raw = patternedLine(c.length, c.withReturns);
    const std::string line = withoutReturns(raw);
    const OpenChannel open(c.channel, raw + "\n7\n");
    const platform::Handle stream = open.stream();
    ThrowingSink sink;
    StreamLineSource source([stream] { return stream; }, 5, sink, 4096, c.kept);
    ASSERT_TRUE(source.nextLine());
    const ReportedLine& reported = source.reportLine();
    ASSERT_EQ(reported.length(), line.size());

    testing::StringPieces whole(testing::readKept);
    EXPECT_EQ(reported.copy(0, reported.length(), whole), LineCopy::Whole);
    EXPECT_TRUE(whole.text == line) << "copied " << whole.text.size() << " of " << line.size();
    switch (c.inFile) {
      case InFile::All:
        EXPECT_EQ(whole.keptInFile, line.size());
        break;
      case InFile::Some:
        EXPECT_GT(whole.keptInFile, 0u);
        EXPECT_LT(whole.keptInFile, line.size());
        break;
      case InFile::None:
        EXPECT_EQ(whole.keptInFile, 0u);
        break;
    }
    // Any part of it, as for the token of a report.
    for (const auto& [begin, end] : {std::pair<std::uint64_t, std::uint64_t>{1, 4},
                                     {line.size() / 2, line.size()},
                                     {line.size() - 1, line.size() + 10}}) {
      testing::StringPieces part(testing::readKept);
      EXPECT_EQ(reported.copy(begin, end, part), LineCopy::Whole);
      EXPECT_TRUE(part.text == line.substr(begin, end - begin))
          << "part " << begin << " to " << end;
    }
  }
}

}  // namespace
}  // namespace bocal
