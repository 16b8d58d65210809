// The dialogue's cases of the whole program (the worked example's table and
// answers changed one way each, degenerate tables, the reports of bad
// input): one table that the tests of the real binary and of the program in
// memory both run.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace bocal::testing {

inline std::string crlfLines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The screen lines that do not depend on the answers.
inline const std::string kPrompts = crlfLines({
    "donner les ecarts de justesse mesures en cents",
    "sur les notes  re1, fa#1,  la1,  re2, fa#2,  la2",
    "avec le bocal initial ",
    "donner en mm les dimensions actuelles du bocal,",
    "celui avec lequel la justesse a ete mesuree",
    "diametre du bocal au petit bout =",
    "diametre du bocal au gros bout =",
    "longueur du bocal =",
});

// A run with `table` as the table file and `input` piped to standard input:
// its exit status, standard output and standard error.
struct ProgramCase {
  const char* name;
  std::string table;
  std::string input;
  int exitStatus;
  std::string out;
  std::string err;
};

std::vector<ProgramCase> dialogueCases();

}  // namespace bocal::testing
