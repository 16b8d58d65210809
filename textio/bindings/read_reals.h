// The program's read operations on its two input channels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bocal {

// One free-form read operation of `count` real values into `targets` from
// channel 5 (the keyboard, standard input) or channel 7 (the table file,
// opened at its first read). `statement` is the step being executed: it is
// recorded for a processor-exception report and named by any report; a fault
// is reported through the error monitor and ends the run.
void readReals(std::int32_t channel, std::int32_t statement, float* targets, std::size_t count);

// Back to the start of both channels, for a new run in the same process:
// never between two reads of one run.
void forgetReadPositions();

}  // namespace bocal
