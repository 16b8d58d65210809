// The bytes that screen lines become on standard output.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "textio/render_line.h"

namespace bocal {
namespace {

// The bytes of `lines` written in order, starting with no line pending as at
// the start of a run; every line leaves itself pending, so the last one has
// no line end here (closing the screen would add it).
std::string screenBytes(const std::vector<std::string>& lines, bool console) {
  std::string bytes;
  bool linePending = false;
  for (const std::string& line : lines) {
    bytes += renderLine(line, linePending, console);
    linePending = true;
  }
  return bytes;
}

// The start of a run: on a console the first line is preceded by a CR, in a
// file or pipe by nothing; every later line begins with the line end of the
// one before it. The separator line of 40 full stops shows 39 of them.
TEST(RenderLine, RunStartOnAConsoleAndInAFile) {
  const std::vector<std::string> runStart = {
      " donner les ecarts de justesse mesures en cents",
      " sur les notes  re1, fa#1,  la1,  re2, fa#2,  la2",
      " avec le bocal initial ",
      std::string(40, '.'),
  };
  const std::string shown =
      "donner les ecarts de justesse mesures en cents"
      "\r\nsur les notes  re1, fa#1,  la1,  re2, fa#2,  la2"
      "\r\navec le bocal initial "
      "\r\n" +
      std::string(39, '.');
  struct RunStartCase {
    bool console;
    std::string bytes;
  };
  const RunStartCase cases[] = {{true, "\r" + shown}, {false, shown}};
  for (const RunStartCase& c : cases) {
    SCOPED_TRACE(c.console ? "console" : "file or pipe");
    EXPECT_EQ(screenBytes(runStart, c.console), c.bytes);
  }
}

// One line under each line-control character, in the three situations of the
// screen.
struct ControlCase {
  std::string_view line;
  std::string_view pending;       // a line is pending (console or file)
  std::string_view consoleFresh;  // no line pending, console
  std::string_view fileFresh;     // no line pending, file or pipe
};

const ControlCase kControlCases[] = {
    {" text", "\r\ntext", "\rtext", "text"},
    {".text", "\r\ntext", "\rtext", "text"},
    {"xtext", "\r\ntext", "\rtext", "text"},
    {"0text", "\r\n\r\ntext", "\r\ntext", "\r\ntext"},
    {"1text", "\r\n\ftext", "\ftext", "\ftext"},
    {"+text", "\rtext", "\rtext", "text"},
    // A single character is written unchanged when no line is pending, and
    // under the table's rule otherwise.
    {" ", "\r\n", " ", " "},
    {"0", "\r\n\r\n", "0", "0"},
    {"+", "\r", "+", "+"},
    // Every LF that reaches the screen becomes CR LF; CR and FF pass as they are.
    {" a\nb\rc\fd", "\r\na\r\nb\rc\fd", "\ra\r\nb\rc\fd", "a\r\nb\rc\fd"},
    {"", "\r\n", "", ""},
};

TEST(RenderLine, ControlCharacterTable) {
  for (const ControlCase& c : kControlCases) {
    SCOPED_TRACE(testing::Message() << "line \"" << c.line << '"');
    EXPECT_EQ(renderLine(c.line, true, true), c.pending) << "pending, console";
    EXPECT_EQ(renderLine(c.line, true, false), c.pending) << "pending, file";
    EXPECT_EQ(renderLine(c.line, false, true), c.consoleFresh) << "not pending, console";
    EXPECT_EQ(renderLine(c.line, false, false), c.fileFresh) << "not pending, file";
  }
}

}  // namespace
}  // namespace bocal
