# Cross build for s390x Linux (IBM Z) with Debian's g++-s390x-linux-gnu; the
# test programs run under qemu-s390x-static. Nobody tunes a bocal on a
# mainframe: this build is big-endian, so it catches any place that reads
# bytes as a wider integer (the byte scans, the digests) in the machine's own
# order. It is tested, never packaged. Used by the s390x preset, which links
# every program statically, so the emulator needs no s390x libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)

# Headers and libraries come from the s390x tree only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest and test discovery start the s390x programs through the emulator.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x-static)
