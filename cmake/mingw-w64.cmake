# What every cross build for Windows with Debian's MinGW-w64 sets: the target
# system and processor, the compilers of the POSIX threading variant (which
# std::thread in the tests needs) named by the prefix, headers and libraries
# from the target's tree only (build tools from the host), and static links:
# every executable, the tests included, needs no DLL beyond the system's (no
# libstdc++, libgcc or winpthread beside it).
macro(bocal_mingw_w64 processor prefix)
  set(CMAKE_SYSTEM_NAME Windows)
  set(CMAKE_SYSTEM_PROCESSOR ${processor})

  set(CMAKE_C_COMPILER ${prefix}-gcc-posix)
  set(CMAKE_CXX_COMPILER ${prefix}-g++-posix)
  set(CMAKE_RC_COMPILER ${prefix}-windres)

  set(CMAKE_FIND_ROOT_PATH /usr/${prefix})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endmacro()
