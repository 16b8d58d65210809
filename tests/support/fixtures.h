// What the whole-program tests share, on any platform: the fixtures under
// the source tree and the fixed texts of a run's report.
#pragma once

#include <string>
#include <string_view>

namespace bocal::testing {

// The bytes of a file under the source tree (fixtures, golden outputs).
std::string sourceFile(std::string_view relative);

inline constexpr std::string_view kClosingPrompt = "Program Completed\nPress Enter to Continue.\n";

inline const std::string kTableFileName = "quenvartis.dat";

// The location line of a report for the step with `statement`.
inline std::string located(int statement) {
  return " Error occurs at or near line " + std::to_string(statement) + " of _MAIN__   \n";
}

}  // namespace bocal::testing
