// The text of one numeric field of a screen line: FixedField(w, d) and
// ExpField(w, d). Both lay out the digits of generateDigits into exactly w
// characters; neither allocates nor fails.
#pragma once

#include <string>

namespace bocal {

// Fixed-point field of width w (1 to 255) with d decimals (0 to 255), written
// to out[0..w). Right-aligned: "       3.142" for 3.1415901f in (12, 3).
// A value below 1 in magnitude shows "0." when the width leaves room; a
// negative value that rounds to zero shows no sign ("   0.0" for -0.04f in
// (6, 1)). Infinities and NaNs are left-aligned: "-Inf  ", "-NaN  ". A text
// wider than w becomes w asterisks.
void formatFixed(float value, int w, int d, char* out);

// Exponent field of width w (1 to 255) with d digits after the point,
// written to out[0..w): a mantissa 0.DDDD right-aligned in w - 4 columns and
// the exponent part "E+kk" / "E-kk" in the last four. "  0.3142E+01" for
// 3.1415901f in (12, 4); zero is "  0.0000E+00".
void formatExp(float value, int w, int d, char* out);

// The same fields as strings of w characters.
std::string formatFixed(float value, int w, int d);
std::string formatExp(float value, int w, int d);

}  // namespace bocal
