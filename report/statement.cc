/*
 * Keeps the current step's number in one variable, 0 until one is entered.
 */
#include "report/statement.h"

namespace bocal {

namespace {

std::int32_t current = 0;

}  // namespace

void enterStatement(std::int32_t statement) noexcept { current = statement; }

std::int32_t currentStatement() noexcept { return current; }

}  // namespace bocal
