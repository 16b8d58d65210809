// The values the program reads, for a batch of runs in one process: each run
// is the whole program on the memory platform, with the given table file and
// a console keyboard given read by read, as the web page's host gives it.
// The page's tests compare what this prints with the values the page's own
// run of the program reports (web/tests/native-reader.mjs).
//
// Standard input: one run per line, its fields separated by one blank: "t"
// and the table file's bytes in hexadecimal, then for each read of the
// keyboard "p" and the piece's bytes in hexadecimal ("p" alone is an empty
// piece: that read returns no byte, an end of input). After the last piece
// every read returns no byte.
//
// Standard output: one line per run: the exit status, then the bit patterns
// of the 27 values sdd0, sddL, sdl, dev (six each), d0, dL and l, each as
// eight hexadecimal digits, all separated by one blank.
//
// Exit status 0, or 2 with a message on standard error for a line that does
// not follow the framing.
#include <bit>
#include <cstdint>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_sequence.h"
#include "app/memory_run.h"

namespace {

namespace memory = bocal::platform::memory;

std::optional<std::string> fromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int value = 0;
    for (const char c : hex.substr(i, 2)) {
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

// The run described by one line, or nothing when the line breaks the framing.
std::optional<memory::Setup> setupOf(const std::string& line) {
  memory::Setup setup;
  // Every standard stream is a console, as in the page.
  setup.inputConsole = setup.outputConsole = setup.errorConsole = true;
  std::vector<std::string> pieces;
  bool table = false;
  std::istringstream fields(line);
  std::string field;
  while (fields >> field) {
    const std::optional<std::string> bytes = fromHex(std::string_view(field).substr(1));
    if (!bytes) return std::nullopt;
    if (field[0] == 't' && !table) {
      setup.files["quenvartis.dat"] = *bytes;
      table = true;
    } else if (field[0] == 'p' && table) {
      pieces.push_back(*bytes);
    } else {
      return std::nullopt;
    }
  }
  if (!table) return std::nullopt;
  setup.keyboardPieces = std::move(pieces);
  return setup;
}

void printValues(int status, const bocal::BocalValues& v) {
  std::string text = std::to_string(status);
  const auto add = [&text](const float* values, int count) {
    for (int i = 0; i < count; ++i) {
      const std::uint32_t bits = std::bit_cast<std::uint32_t>(values[i]);
      text += ' ';
      for (int shift = 28; shift >= 0; shift -= 4) text += "0123456789abcdef"[(bits >> shift) & 15];
    }
  };
  add(v.sdd0, bocal::kNoteCount);
  add(v.sddL, bocal::kNoteCount);
  add(v.sdl, bocal::kNoteCount);
  add(v.dev, bocal::kNoteCount);
  add(&v.d0, 1);
  add(&v.dL, 1);
  add(&v.l, 1);
  std::cout << text << '\n';
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  std::string line;
  for (int number = 1; std::getline(std::cin, line); ++number) {
    const std::optional<memory::Setup> setup = setupOf(line);
    if (!setup) {
      std::cout.flush();
      std::cerr << "read_values: line " << number << " is not a run (t<hex> p<hex>...)\n";
      return 2;
    }
    // Every run of this framing reaches the main sequence (all three
    // streams are there and nothing is refused), which starts the values at
    // zero: none is left from the run before.
    const memory::Result result = bocal::runInMemory(*setup);
    printValues(result.status, bocal::runValues());
  }
  return 0;
}
