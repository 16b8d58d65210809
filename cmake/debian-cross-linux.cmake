# What every cross build for Linux with one of Debian's cross compilers sets:
# the target system and processor, the compilers named by the triplet,
# headers and libraries from the target's tree only (build tools from the
# host), and the qemu-user emulator through which CTest and test discovery
# start the target's programs. The presets that use these link every program
# statically, so the emulator needs no target libraries at run time.
macro(bocal_debian_cross_linux processor triplet emulator)
  set(CMAKE_SYSTEM_NAME Linux)
  set(CMAKE_SYSTEM_PROCESSOR ${processor})

  set(CMAKE_C_COMPILER ${triplet}-gcc)
  set(CMAKE_CXX_COMPILER ${triplet}-g++)

  set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

  set(CMAKE_CROSSCOMPILING_EMULATOR ${emulator})
endmacro()
