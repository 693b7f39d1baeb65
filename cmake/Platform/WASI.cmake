# SPDX-License-Identifier: MIT
# The WASI platform of cmake/wasm32-wasi.cmake, which CMake 3.25 lacks: a
# POSIX-like C library (objects .o, libraries lib*.a) whose programs are
# .wasm modules.
set(UNIX 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
