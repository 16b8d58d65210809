// The numbers of the program's channels, as reports show them "(unit= 7)".
#pragma once

namespace bocal {

inline constexpr int kKeyboardChannel = 5;  // standard input
inline constexpr int kScreenChannel = 6;    // standard output
inline constexpr int kTableChannel = 7;     // the sensitivity table file

}  // namespace bocal
