# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the
# test programs run under qemu-aarch64-static. Used by the arm64 preset
# (cmake --preset arm64), which also links every program statically, so the
# emulator needs no ARM libraries at run time.
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
bocal_debian_cross_linux(aarch64 aarch64-linux-gnu qemu-aarch64-static)
