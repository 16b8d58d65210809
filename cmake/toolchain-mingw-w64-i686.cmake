# Cross-compiles the program for 32-bit Windows with MinGW-w64.
#
# The arithmetic is SSE2's, not the x87's: the x87 evaluates every double
# operation in extended precision and rounds again when it stores, which the
# solver's one rounding per operation does not allow (solver/wide_value.cc
# refuses to compile unless FLT_EVAL_METHOD is 0). Every x86 processor since
# the Pentium 4 and the Athlon 64 has SSE2. 32-bit Windows only keeps the
# stack aligned on 4 bytes when it calls into a program (thread starts,
# exception handlers), so every function that needs 16 for an SSE spill
# aligns its own (-mstackrealign).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
bocal_mingw_w64(x86 i686-w64-mingw32)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")

# The test programs run under Wine's 32-bit loader, where this machine's
# kernel runs 32-bit programs (scripts/test-windows --32 checks first).
find_program(BOCAL_WINE32 NAMES wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(BOCAL_WINE32)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BOCAL_WINE32})
endif()
