# Cross-compiles the program for 64-bit Windows with MinGW-w64 (the POSIX
# threading variant, which std::thread in the tests needs).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BOCAL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BOCAL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BOCAL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${BOCAL_MINGW_PREFIX}-windres)

# Libraries and headers of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${BOCAL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every executable, the tests included, is linked statically, so that it needs
# no DLL beyond the system's (no libstdc++, libgcc or winpthread beside it).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The test programs run under Wine on the build machine. The 64-bit loader is
# taken directly when it is there: the `wine` wrapper script only adds a
# shell start to every run.
find_program(BOCAL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(BOCAL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BOCAL_WINE})
endif()
