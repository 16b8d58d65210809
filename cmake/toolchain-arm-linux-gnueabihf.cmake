# Cross build for 32-bit ARM Linux, hard float (Debian's armhf: ARMv7 with
# VFPv3-D16, the Raspberry Pi 2 and later on a 32-bit system), with Debian's
# g++-arm-linux-gnueabihf; the test programs run under qemu-arm-static. Used
# by the armhf preset, which links every program statically, so the emulator
# needs no ARM libraries at run time. VFP computes double operations in
# binary64 with one rounding each, as the solver needs; Linux starts
# programs with flush-to-zero off, and platform/fp_environment.cc sets the
# same state again at the start of a run.
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
bocal_debian_cross_linux(armv7l arm-linux-gnueabihf qemu-arm-static)
