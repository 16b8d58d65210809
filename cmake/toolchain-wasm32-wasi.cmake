# Builds the program as a WebAssembly command for WASI (preview 1) with clang 14
# and Debian's wasi-libc, libc++/libc++abi and compiler runtime for wasm32.
# Used by the wasi preset: the program is app/bocal.wasm, and every test
# program a .wasm that runs under the node launcher (web/tools/bocal-node.mjs).
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# CMake has no platform file of its own for WASI: ours (cmake/Platform/WASI.cmake).
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

find_program(BOCAL_WASI_CC NAMES clang-14 clang)
find_program(BOCAL_WASI_CXX NAMES clang++-14 clang++)
set(CMAKE_C_COMPILER ${BOCAL_WASI_CC})
set(CMAKE_CXX_COMPILER ${BOCAL_WASI_CXX})
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

# WebAssembly under WASI has neither exceptions nor threads (the tests'
# GoogleTest is built without either too).
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
# The stack first in memory, so that running out of it leaves memory (a trap)
# instead of writing over the program's data; 1 MiB of it, as much as the
# engine's own call stack allows in practice. The C library's debugging
# sections are left out: they would be three quarters of every module.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--stack-first -Wl,-z,stack-size=1048576 -Wl,--strip-debug")

# Libraries and headers of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest and test discovery start the .wasm programs through the node launcher
# of the source tree (web/tools/bocal-node.mjs), or the one named at configure time.
set(BOCAL_WASI_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/../web/tools/bocal-node.mjs CACHE FILEPATH
  "The node launcher that runs a WASI command")
find_program(BOCAL_NODE NAMES node nodejs NO_CMAKE_FIND_ROOT_PATH)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BOCAL_NODE} ${BOCAL_WASI_LAUNCHER})
