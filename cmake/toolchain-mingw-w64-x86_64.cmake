# Cross-compiles the program for 64-bit Windows with MinGW-w64.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
bocal_mingw_w64(x86_64 x86_64-w64-mingw32)

# The test programs run under Wine on the build machine. The 64-bit loader is
# taken directly when it is there: the `wine` wrapper script only adds a
# shell start to every run.
find_program(BOCAL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(BOCAL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BOCAL_WINE})
endif()
