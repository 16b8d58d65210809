# Cross build for s390x Linux (IBM Z) with Debian's g++-s390x-linux-gnu; the
# test programs run under qemu-s390x-static. Nobody tunes a bocal on a
# mainframe: this build is big-endian, so it catches any place that reads
# bytes as a wider integer (the byte scans, the digests) in the machine's own
# order. It is tested, never packaged. Used by the s390x preset, which links
# every program statically, so the emulator needs no s390x libraries.
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
bocal_debian_cross_linux(s390x s390x-linux-gnu qemu-s390x-static)
