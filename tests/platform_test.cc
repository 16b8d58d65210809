// The platform layer on the platform it was built for: status queries,
// exclusive creation, opening for reading, temporary files, raw transfers
// and the console test.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "tests/support/scratch_directory.h"
#include "tests/support/test_platform.h"

#if defined(__linux__)
#include <fcntl.h>
#endif

namespace bocal {
namespace {

enum class Setup { Nothing, File, Directory };

void prepare(const testing::ScratchDirectory& scratch, Setup setup, const std::string& name) {
  if (setup == Setup::File) scratch.write(name, "1 2 3\r\n");
  if (setup == Setup::Directory) testing::makeDirectory(scratch.file(name));
}

std::string readAll(platform::Handle handle) {
  std::string bytes;
  for (;;) {
    char buffer[7];
    const platform::Transfer got = platform::readSome(handle, buffer, sizeof buffer);
    EXPECT_EQ(got.error, 0);
    if (got.count == 0 || got.error != 0) return bytes;
    bytes.append(buffer, got.count);
  }
}

struct NameCase {
  const char* what;
  Setup setup;
  platform::FileKind kind;
  int createError;  // createEmptyFile
  int openError;    // openForReading, when it is neither opened nor a directory
  bool openedDirectory;
};

TEST(Platform, StatusCreationAndOpeningOfANamedFile) {
  const NameCase cases[] = {
      {"missing", Setup::Nothing, platform::FileKind::Missing, 0, ENOENT, false},
      {"a file", Setup::File, platform::FileKind::Other, EEXIST, 0, false},
      {"a directory", Setup::Directory, platform::FileKind::Directory, EEXIST, 0, true},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    {
      testing::ScratchDirectory scratch;
      prepare(scratch, c.setup, "table.dat");
      EXPECT_EQ(platform::queryFile(scratch.file("table.dat").c_str()), c.kind);
    }
    {
      testing::ScratchDirectory scratch;
      prepare(scratch, c.setup, "table.dat");
      EXPECT_EQ(platform::createEmptyFile(scratch.file("table.dat").c_str()), c.createError);
      // Created empty, or left as it was.
      if (c.setup != Setup::Directory) {
        EXPECT_EQ(platform::queryFile(scratch.file("table.dat").c_str()),
                  platform::FileKind::Other);
        EXPECT_EQ(scratch.read("table.dat"), c.setup == Setup::File ? "1 2 3\r\n" : "");
      }
    }
    {
      testing::ScratchDirectory scratch;
      prepare(scratch, c.setup, "table.dat");
      const platform::OpenedFile opened =
          platform::openForReading(scratch.file("table.dat").c_str());
      EXPECT_EQ(opened.directory, c.openedDirectory);
      EXPECT_EQ(opened.error, c.openError);
      const bool expectOpen = c.openError == 0 && !c.openedDirectory;
      EXPECT_EQ(opened.handle != platform::Handle::None, expectOpen);
      if (expectOpen) {
        // Raw: the carriage return arrives as it is in the file.
        EXPECT_EQ(readAll(opened.handle), "1 2 3\r\n");
        EXPECT_FALSE(platform::isConsole(opened.handle));
      }
      platform::close(opened.handle);
    }
  }
}

// Bytes that a text-mode stream would change (CR, LF, Ctrl-Z) go through a
// pipe exactly as written.
TEST(Platform, PipeTransfersAreRaw) {
  if (const std::string why = testing::withoutPipes(); !why.empty()) GTEST_SKIP() << why;
  const testing::Pipe pipe = testing::makePipe();
  const std::string bytes =
      "a\r\nb\n\x1a"
      "c\r\r\n";
  ASSERT_EQ(platform::writeAll(pipe.writeEnd, bytes), 0);
  platform::close(pipe.writeEnd);
  EXPECT_EQ(readAll(pipe.readEnd), bytes);
  EXPECT_FALSE(platform::isConsole(pipe.readEnd));
  platform::close(pipe.readEnd);
}

// The null device is a character device, not a console: a program whose
// standard streams are on it must not wait for Enter.
TEST(Platform, TheNullDeviceIsNotAConsole) {
  if (const std::string why = testing::withoutNullDevice(); !why.empty()) GTEST_SKIP() << why;
  const platform::OpenedFile device = platform::openForReading(testing::nullDeviceName());
  ASSERT_NE(device.handle, platform::Handle::None) << device.error;
  EXPECT_FALSE(platform::isConsole(device.handle));
  EXPECT_EQ(readAll(device.handle), "");
  platform::close(device.handle);
}

struct OffsetCase {
  std::uint64_t offset;
  std::size_t size;
  std::string expected;
};

// A temporary file takes writes, and reads at any offset leave the running
// position where it was.
TEST(Platform, TemporaryFileReadsAtAnOffset) {
  const platform::OpenedFile file = platform::openTemporaryFile();
  ASSERT_NE(file.handle, platform::Handle::None) << file.error;
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += std::to_string(i) + "\r\n";
  ASSERT_EQ(platform::writeAll(file.handle, bytes), 0);
  const OffsetCase cases[] = {
      {0, 3, "0\r\n"},
      {bytes.find("4321\r\n"), 6, "4321\r\n"},
      {bytes.size() - 2, 10, "\r\n"},
      {bytes.size(), 10, ""},
      {std::uint64_t{1} << 33, 4, ""},  // past 32 bits, past the end
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.offset);
    std::string buffer(c.size, '#');
    const platform::Transfer got =
        platform::readAt(file.handle, buffer.data(), buffer.size(), c.offset);
    EXPECT_EQ(got.error, 0);
    EXPECT_EQ(buffer.substr(0, got.count), c.expected);
  }
  // The running position is still at the end of what was written.
  char byte = 0;
  const platform::Transfer after = platform::readSome(file.handle, &byte, 1);
  EXPECT_EQ(after.count, 0u);
  EXPECT_EQ(after.error, 0);
  platform::close(file.handle);
}

// A range of a file copied inside the system lands at the running position
// of the target (a file, or a pipe), which moves past it; the source's own
// position stays. Where the system has no such copy, nothing is moved and
// the refusal is given, so that the caller copies the bytes itself.
TEST(Platform, ARangeOfAFileIsCopiedInsideTheSystemOrNotAtAll) {
  if (const std::string why = testing::withoutPipes(); !why.empty()) GTEST_SKIP() << why;
  const platform::OpenedFile source = platform::openTemporaryFile();
  const platform::OpenedFile target = platform::openTemporaryFile();
  ASSERT_NE(source.handle, platform::Handle::None) << source.error;
  ASSERT_NE(target.handle, platform::Handle::None) << target.error;
  std::string bytes;
  for (int i = 0; i < 50000; ++i) bytes += std::to_string(i) + (i % 7 == 0 ? "\r\n" : " ");
  ASSERT_EQ(platform::writeAll(source.handle, bytes), 0);
  ASSERT_EQ(platform::writeAll(target.handle, "before|"), 0);
  const testing::Pipe pipe = testing::makePipe();

  const std::size_t from = bytes.find("4321 ");
  const platform::Transfer toFile =
      platform::copyFromFile(source.handle, from, target.handle, 100000);
  const platform::Transfer toPipe = platform::copyFromFile(source.handle, 17, pipe.writeEnd, 1000);
  const platform::Transfer pastTheEnd =
      platform::copyFromFile(source.handle, bytes.size() - 5, target.handle, 100);
#if defined(__linux__)
  EXPECT_EQ(toFile.error, 0);
  EXPECT_EQ(toFile.count, 100000u);
  EXPECT_EQ(toPipe.error, 0);
  ASSERT_EQ(toPipe.count, 1000u);
  // Only what the file holds.
  EXPECT_EQ(pastTheEnd.error, 0);
  EXPECT_EQ(pastTheEnd.count, 5u);
  ASSERT_EQ(platform::writeAll(target.handle, "|after"), 0);
  const std::string expected =
      "before|" + bytes.substr(from, 100000) + bytes.substr(bytes.size() - 5) + "|after";
  std::string copied(expected.size() + 10, '#');
  const platform::Transfer back = platform::readAt(target.handle, copied.data(), copied.size(), 0);
  EXPECT_EQ(back.error, 0);
  EXPECT_TRUE(copied.substr(0, back.count) == expected);
  std::string piped(1000, '#');
  std::size_t got = 0;
  while (got < piped.size()) {
    const platform::Transfer t =
        platform::readSome(pipe.readEnd, piped.data() + got, piped.size() - got);
    ASSERT_GT(t.count, 0u);
    got += t.count;
  }
  EXPECT_EQ(piped, bytes.substr(17, 1000));
#else
  for (const platform::Transfer& t : {toFile, toPipe, pastTheEnd}) {
    EXPECT_EQ(t.count, 0u);
    EXPECT_NE(t.error, 0);
  }
#endif
  // The source's running position is where the writes left it: at its end.
  char byte = 0;
  EXPECT_EQ(platform::readSome(source.handle, &byte, 1).count, 0u);
  platform::close(pipe.readEnd);
  platform::close(pipe.writeEnd);
  platform::close(source.handle);
  platform::close(target.handle);
}

// A pipe read by the program may be given a larger buffer; any other stream
// is left as it is.
TEST(Platform, APipeCanBeEnlarged) {
  if (const std::string why = testing::withoutPipes(); !why.empty()) GTEST_SKIP() << why;
  const testing::Pipe pipe = testing::makePipe();
  platform::enlargePipe(pipe.readEnd);
#if defined(F_GETPIPE_SZ)
  // What an ordinary user may ask for unless the system says less.
  std::ifstream limitFile("/proc/sys/fs/pipe-max-size");
  long limit = 0;
  if (limitFile >> limit && limit >= (1 << 20)) {
    EXPECT_GE(::fcntl(static_cast<int>(pipe.readEnd), F_GETPIPE_SZ), 1 << 20);
  }
#endif
  // Still a working pipe.
  ASSERT_EQ(platform::writeAll(pipe.writeEnd, "ok"), 0);
  char buffer[2];
  EXPECT_EQ(platform::readSome(pipe.readEnd, buffer, sizeof buffer).count, 2u);
  platform::close(pipe.readEnd);
  platform::close(pipe.writeEnd);
  const platform::OpenedFile file = platform::openTemporaryFile();
  ASSERT_NE(file.handle, platform::Handle::None);
  platform::enlargePipe(file.handle);
  EXPECT_EQ(platform::writeAll(file.handle, "ok"), 0);
  platform::close(file.handle);
}

// Two temporary files are two files.
TEST(Platform, TemporaryFilesAreDistinct) {
  const platform::OpenedFile first = platform::openTemporaryFile();
  const platform::OpenedFile second = platform::openTemporaryFile();
  ASSERT_NE(first.handle, platform::Handle::None);
  ASSERT_NE(second.handle, platform::Handle::None);
  ASSERT_EQ(platform::writeAll(first.handle, "first"), 0);
  ASSERT_EQ(platform::writeAll(second.handle, "second"), 0);
  char buffer[16];
  const platform::Transfer got = platform::readAt(first.handle, buffer, sizeof buffer, 0);
  EXPECT_EQ(std::string(buffer, got.count), "first");
  platform::close(first.handle);
  platform::close(second.handle);
}

// A file on a disk tells where its running position stands, so that a line
// read from it can be read again from its offset; a pipe and a device do
// not, for their bytes come only once.
TEST(Platform, OnlyAFileHasAPositionToReadAgainFrom) {
  const testing::ScratchDirectory scratch;
  scratch.write("table", "1 2 3\r\n4 5 6\r\n");
  const platform::OpenedFile file = platform::openForReading(scratch.file("table").c_str());
  ASSERT_NE(file.handle, platform::Handle::None) << file.error;
  EXPECT_EQ(platform::positionOfFile(file.handle), 0);
  char first[5];
  ASSERT_EQ(platform::readSome(file.handle, first, sizeof first).count, sizeof first);
  EXPECT_EQ(platform::positionOfFile(file.handle), 5);
  // Reading again at an offset leaves it where it was.
  char again[3];
  ASSERT_EQ(platform::readAt(file.handle, again, sizeof again, 7).count, sizeof again);
  EXPECT_EQ(std::string(again, sizeof again), "4 5");
  EXPECT_EQ(platform::positionOfFile(file.handle), 5);
  platform::close(file.handle);
  EXPECT_EQ(platform::positionOfFile(platform::Handle::None), -1);

  if (const std::string why = testing::withoutPipes(); !why.empty()) GTEST_SKIP() << why;
  const testing::Pipe pipe = testing::makePipe();
  EXPECT_EQ(platform::positionOfFile(pipe.readEnd), -1);
  platform::close(pipe.readEnd);
  platform::close(pipe.writeEnd);
  if (const std::string why = testing::withoutNullDevice(); !why.empty()) GTEST_SKIP() << why;
  const platform::OpenedFile device = platform::openForReading(testing::nullDeviceName());
  ASSERT_NE(device.handle, platform::Handle::None) << device.error;
  EXPECT_EQ(platform::positionOfFile(device.handle), -1);
  platform::close(device.handle);
}

struct NoStreamCase {
  const char* what;
  platform::Transfer got;
};

// No stream (Handle::None) is refused alike on every system, before the
// system is asked: even a transfer of nothing.
TEST(Platform, NoStreamIsRefusedAlikeOnEverySystem) {
  const platform::Handle none = platform::Handle::None;
  const platform::OpenedFile file = platform::openTemporaryFile();
  ASSERT_NE(file.handle, none) << file.error;
  ASSERT_EQ(platform::writeAll(file.handle, "1 2 3\n"), 0);
  char buffer[4];
  const NoStreamCase cases[] = {
      {"read", platform::readSome(none, buffer, sizeof buffer)},
      {"read of nothing", platform::readSome(none, buffer, 0)},
      {"read at an offset", platform::readAt(none, buffer, sizeof buffer, 0)},
      {"read at an offset too far", platform::readAt(none, buffer, sizeof buffer, ~0ull)},
      {"copy from none", platform::copyFromFile(none, 0, file.handle, 4)},
      {"copy of nothing from none", platform::copyFromFile(none, 0, file.handle, 0)},
      {"copy to none", platform::copyFromFile(file.handle, 0, none, 4)},
      {"copy of nothing to none", platform::copyFromFile(file.handle, 0, none, 0)},
  };
  for (const NoStreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got.count, 0u);
    EXPECT_EQ(c.got.error, EBADF);
  }
  EXPECT_EQ(platform::writeAll(none, "x"), EBADF);
  EXPECT_EQ(platform::writeAll(none, ""), EBADF);
  EXPECT_FALSE(platform::isConsole(none));
  EXPECT_EQ(platform::positionOfFile(none), -1);
  platform::enlargePipe(none);
  platform::close(none);
  // The file given beside None was left as it was.
  EXPECT_EQ(platform::positionOfFile(file.handle), 6);
  const platform::Transfer back = platform::readAt(file.handle, buffer, sizeof buffer, 0);
  EXPECT_EQ(std::string(buffer, back.count), "1 2 ");
  platform::close(file.handle);
}

// A write that the system takes only in part goes on with the rest until
// the system refuses it: here a file that may grow to 40 bytes and no more.
TEST(Platform, AWriteTakenInPartGoesOnUntilRefused) {
  const platform::OpenedFile file = platform::openTemporaryFile();
  ASSERT_NE(file.handle, platform::Handle::None) << file.error;
  std::string bytes;
  for (int i = 0; bytes.size() < 100; ++i) bytes += std::to_string(i) + ' ';
  if (!testing::limitFileSize(40)) {
    platform::close(file.handle);
    GTEST_SKIP() << "no limit on the size of a file here";
  }
  const int error = platform::writeAll(file.handle, bytes);
  testing::limitFileSize(0);
  EXPECT_EQ(error, EFBIG);
  std::string back(bytes.size(), '#');
  const platform::Transfer got = platform::readAt(file.handle, back.data(), back.size(), 0);
  EXPECT_EQ(back.substr(0, got.count), bytes.substr(0, 40));
  platform::close(file.handle);
}

}  // namespace
}  // namespace bocal
