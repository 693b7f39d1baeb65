# SPDX-License-Identifier: MIT
# Cross-compiles to WebAssembly for WASI (wasm32-wasi) with Debian's Clang 14,
# wasi-libc and libc++ for wasm32; the module runs in a browser page (web/)
# and under Node's WASI.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake ...
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# CMake 3.25 has no platform file for WASI: cmake/Platform/WASI.cmake is ours.
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}")

set(wasi_triplet wasm32-wasi)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET ${wasi_triplet})

# Debian's Clang searches /usr/local/include and /usr/include after the
# wasm32-wasi headers, so a header that WASI lacks (spawn.h, pthread.h)
# would silently be glibc's. The standard folders are dropped
# (-nostdlibinc keeps the compiler's own) and the target's named again, in
# Clang's order: libc++, the compiler's headers, the C library.
set(wasi_includes
    "-nostdlibinc -isystem /usr/include/${wasi_triplet}/c++/v1 -idirafter /usr/include/${wasi_triplet}")
# WebAssembly as Clang 14 makes it has no exceptions, and libc++ for wasm32
# is built without them.
set(CMAKE_CXX_FLAGS_INIT "${wasi_includes} -fno-exceptions")
# Optimised for size: a browser downloads and compiles the module at each
# load of the page, and the program's speed is not the limit there.
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG" CACHE STRING "Flags of a Release build: for size")
# A stripped module: no names, no producers section.
# The compile flags above are on the link line too, where Clang has no use
# for them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--strip-all -Wno-unused-command-line-argument")

set(CMAKE_FIND_ROOT_PATH /usr/lib/${wasi_triplet} /usr/include/${wasi_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GNU ar writes no symbol index that wasm-ld can read for WebAssembly
# objects ("archive has no index"): LLVM's archiver (Debian's llvm-14).
find_program(CMAKE_AR llvm-ar-14 REQUIRED)
find_program(CMAKE_RANLIB llvm-ranlib-14 REQUIRED)
