# Cross build for 32-bit x86 Linux with Debian's g++-i686-linux-gnu; the test
# programs run under qemu-i386-static (a kernel that runs 32-bit programs
# could run them itself, but many 64-bit kernels are built or started
# without that). Used by the i686 preset, which links every program
# statically, so the emulator needs no i386 libraries at run time.
#
# The arithmetic is SSE2's, not the x87's: the x87 evaluates every double
# operation in extended precision and rounds again when it stores, so a
# result could differ from the one rounding per operation that the solver
# and the digit generator are written for (solver/wide_value.cc refuses to
# compile unless FLT_EVAL_METHOD is 0). -mfpmath=sse puts every float and
# double operation in the SSE registers; every x86 processor since the
# Pentium 4 and the Athlon 64 has SSE2.
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
bocal_debian_cross_linux(i686 i686-linux-gnu qemu-i386-static)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
