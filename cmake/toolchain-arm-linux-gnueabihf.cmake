# Cross build for 32-bit ARM Linux, hard float (Debian's armhf: ARMv7 with
# VFPv3-D16, the Raspberry Pi 2 and later on a 32-bit system), with Debian's
# g++-arm-linux-gnueabihf; the test programs run under qemu-arm-static. Used
# by the armhf preset, which links every program statically, so the emulator
# needs no ARM libraries at run time. VFP computes double operations in
# binary64 with one rounding each, as the solver needs; Linux starts
# programs with flush-to-zero off, and platform/fp_environment.cc sets the
# same state again at the start of a run.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

# Headers and libraries come from the ARM tree only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest and test discovery start the ARM programs through the emulator.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm-static)
