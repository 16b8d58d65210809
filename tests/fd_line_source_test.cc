// Lines read from a descriptor: a temporary file and a pipe, with pieces far
// smaller than the tokens, the opening of the channel at its first read, and
// a refused read.
#include "textio/channels/fd_line_source.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runtime/io_error_insert.h"
#include "runtime/platform.h"
#include "tests/input_test_support.h"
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
    path_ = (std::filesystem::temp_directory_path() /
             ("bocal_fd_line_source_" + std::to_string(random()) + "_" + std::to_string(random())))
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
TEST(DescriptorLineSource, ReadsAFileInSmallPieces) {
  constexpr std::uint32_t k1 = 0x3F800000, k2 = 0x40000000, k3 = 0x40400000, k4 = 0x40800000, k5 = 0x40A00000,
                          k6 = 0x40C00000, kPi = 0x40490FD0, k25 = 0x41C80000;
  const std::vector<FileCase> cases = {
      {"tokens across one-byte pieces", "3.14159 2.5e1\r\n1,2,3 4 5 6\n", 1,
       {{28, {kPi, k25}}, {29, {k1, k2, k3, k4, k5, k6}}, {30, {}, 21}}},
      {"tokens across three-byte pieces", "\r\n  \n3.14159\t25. 7\n1 2*3 4\n", 3,
       {{28, {kPi, k25}}, {29, {k1, k3, k3, k4}}}},
      {"a long blank stretch in small pieces", std::string(5000, ' ') + "\n" + std::string(5000, '\n') + "1 2\n", 7,
       {{28, {k1, k2}}, {29, {kSentinelBits}, 21}}},
      {"a last line without a line feed", "6*1\n2", 5, {{28, {k1, k1, k1}}, {29, {k2}}, {30, {}, 21}}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TemporaryFile file(c.bytes);
    std::int32_t openedAt = -1;
    platform::Handle opened = platform::Handle::None;
    ThrowingSink sink;
    DescriptorLineSource source(
        [&](std::int32_t statement) {
          openedAt = statement;
          opened = platform::openForReading(file.path().c_str()).handle;
          return opened;
        },
        kChannel, sink, c.piece);
    FreeFormReader reader(source, kChannel, sink);
    EXPECT_EQ(openedAt, -1) << "opened before the first read";
    for (const Read& read : c.reads) {
      SCOPED_TRACE("statement " + std::to_string(read.statement));
      std::vector<float> targets(read.bits.empty() ? 1 : read.bits.size(), std::bit_cast<float>(kSentinelBits));
      std::int32_t message = 0;
      try {
        reader.readReals(read.statement, targets.data(), targets.size());
      } catch (const RaisedReport& report) {
        message = report.message;
        EXPECT_EQ(report.statement, read.statement);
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
TEST(DescriptorLineSource, ReadsWhatAPipeDeliversBitByBit) {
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
  DescriptorLineSource source([&](std::int32_t) { return pipe.readEnd; }, 5, sink);
  FreeFormReader reader(source, 5, sink);
  float targets[4];
  for (float& t : targets) t = std::bit_cast<float>(kSentinelBits);
  reader.readReals(38, targets, 4);
  std::vector<std::uint32_t> bits;
  for (float t : targets) bits.push_back(bitsOf(t));
  EXPECT_EQ(bits, (std::vector<std::uint32_t>{0x41480000, 0xC0600000, 0x3D800000, kSentinelBits}));
  writer.join();
  platform::close(pipe.readEnd);
}

// A read that the system refuses is message 22 for the channel, naming the
// call and the error.
TEST(DescriptorLineSource, ReportsARefusedRead) {
  const testing::Pipe pipe = testing::makePipe();
  ThrowingSink sink;
  // The writing end of a pipe cannot be read.
  DescriptorLineSource source([&](std::int32_t) { return pipe.writeEnd; }, kChannel, sink);
  FreeFormReader reader(source, kChannel, sink);
  float target = std::bit_cast<float>(kSentinelBits);
  try {
    reader.readReals(28, &target, 1);
    ADD_FAILURE() << "the read succeeded";
  } catch (const RaisedReport& report) {
    EXPECT_EQ(report.message, 22);
    EXPECT_EQ(report.channel, kChannel);
    EXPECT_EQ(report.statement, 28);
    EXPECT_EQ(report.insert, systemCallInsert("read", EBADF));
    EXPECT_FALSE(report.hasLine);
  }
  EXPECT_EQ(bitsOf(target), kSentinelBits);
  platform::close(pipe.readEnd);
  platform::close(pipe.writeEnd);
}

}  // namespace
}  // namespace bocal
